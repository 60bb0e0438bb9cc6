/*
 * Lets the operator pick an entity, see its flag and replace or restore the picture. The selection
 * in the chooser is the shared state: the actions ask selectedEntity() for it when they run.
 * Whether an entity has its own picture is not remembered but read from the existence of the file
 * at customFlagPath(). A successful store or removal ends in flagChanged(), which refreshes the
 * preview here and reports the change to the DXCC facade; a failure only changes the status text.
 */
#include "FlagsTab.h"

#include "DXCCDialogs.h"
#include "DXCCWindowParts.h"
#include "DXCCWindowTexts.h"
#include "FlagPicture.h"
#include "FramedFlag.h"
#include "dxcc/DXCC.h"
#include "ui/FlagImages.h"
#include "ui/Rows.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using namespace DXCCWindowParts;

FlagsTab::FlagsTab(DXCC &dxcc, FlagImages &flags, const DXCCDialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_dxcc(dxcc), m_flags(flags), m_dialogs(dialogs)
{
    QVBoxLayout *stack = tabStack(this, 12);
    m_entity = entityChooser(m_dxcc.entities(), this, t(u"DXCC-Land der Flagge", u"DXCC entity of the flag"));
    // Connected after the chooser was filled, so the selection of the first item does not reach
    // updateFlagPreview() while the preview, status and buttons are still null.
    connect(m_entity, &QComboBox::currentIndexChanged, this, &FlagsTab::updateFlagPreview);
    stack->addWidget(m_entity, 0, Qt::AlignLeft);

    m_preview = new FramedFlagView(this);
    m_preview->setFixedSize(120, 80);
    m_preview->setAccessibleName(t(u"Flaggenvorschau", u"Flag preview"));
    stack->addWidget(m_preview);
    m_status = Rows::label(QString(), this);
    m_status->setAccessibleName(t(u"Flaggenstatus", u"Flag status"));
    stack->addWidget(m_status);

    QHBoxLayout *row = Rows::row(stack, 12);
    m_choose = new QPushButton(t(u"Grafik auswählen …", u"Choose image …"), this);
    connect(m_choose, &QPushButton::clicked, this, &FlagsTab::chooseFlag);
    row->addWidget(m_choose);
    m_reset = new QPushButton(t(u"Standard wiederherstellen", u"Restore default"), this);
    connect(m_reset, &QPushButton::clicked, this, &FlagsTab::resetFlag);
    row->addWidget(m_reset);
    row->addStretch(1);
    // The first preview has to be requested by hand, now that all the widgets exist.
    updateFlagPreview();
}

const DXEntity *FlagsTab::selectedEntity() const
{
    const int index = m_entity->currentIndex();
    // An empty chooser has index -1 and gives null, which every caller has to handle.
    return index >= 0 && index < m_dxcc.entities().size() ? &m_dxcc.entities()[index] : nullptr;
}

void FlagsTab::updateFlagPreview()
{
    const DXEntity *entity = selectedEntity();
    if (!entity) {
        m_preview->setImage({});
        m_status->clear();
        m_reset->setEnabled(false);
        return;
    }
    // The file's existence decides both the status text and the reset button, so restoring is
    // offered only when there is something to remove.
    const bool own = QFile::exists(m_flags.customFlagPath(*entity));
    m_preview->setImage(m_flags.flag(*entity));
    m_status->setText((own ? DXCCWindowTexts::customImage() : DXCCWindowTexts::defaultImage()).shown());
    m_reset->setEnabled(own);
}

void FlagsTab::chooseFlag()
{
    if (!selectedEntity())
        return;
    // The window, and this tab with it, may be rebuilt before a file is chosen; the guarded
    // pointer then turns the answer into nothing.
    QPointer<FlagsTab> self(this);
    m_dialogs.chooseFile(window(), t(u"Flaggengrafik auswählen", u"Choose a flag image"),
                         {t(u"PNG- oder JPEG-Grafik (*.png *.jpg *.jpeg)", u"PNG or JPEG image (*.png *.jpg *.jpeg)")},
                         [self](const QString &path) {
                             if (self)
                                 self->storeFlag(path);
                         });
}

void FlagsTab::storeFlag(const QString &path)
{
    const DXEntity *entity = selectedEntity();
    if (!entity)
        return;
    // On an error the tab keeps the current preview and tells whether reading or saving failed.
    if (const auto error = storeFlagPicture(path, m_flags.customFlagPath(*entity))) {
        m_status->setText((*error == FlagPictureError::unreadable ? DXCCWindowTexts::flagUnreadable()
                                                                  : DXCCWindowTexts::flagUnsaved())
                              .shown());
        return;
    }
    flagChanged(*entity);
}

void FlagsTab::resetFlag()
{
    const DXEntity *entity = selectedEntity();
    if (!entity)
        return;
    // Removing the own file is all it takes to return to the default. QFile::remove() also fails
    // when the file is already gone, which shows the same message.
    if (!QFile::remove(m_flags.customFlagPath(*entity))) {
        m_status->setText(DXCCWindowTexts::flagNotRestored().shown());
        return;
    }
    flagChanged(*entity);
}

void FlagsTab::flagChanged(const DXEntity &entity)
{
    // Has to come before the preview, which asks m_flags for the picture again. The preview also
    // replaces an earlier error text with the kind of picture now in use.
    m_flags.forget(entity.id);
    updateFlagPreview();
    // The table and the matrix show the new picture at once.
    m_dxcc.flagPictureChanged();
}

} // namespace quorvel
