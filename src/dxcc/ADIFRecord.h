#pragma once

#include "ADIFValue.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

namespace quorvel {

// One ADIF record as the reader found it: the places of its fields in the document. Values are
// decoded only when asked for, so a log of a hundred thousand QSOs is read without copying the
// fields nobody uses. A record refers to the document and lives only during the reader's call.
class ADIFRecord final {
public:
    explicit ADIFRecord(QByteArrayView document) : m_document(document) {}

    // The value of the field with this name (upper-case, such as u"CALL"): decoded as UTF-8,
    // trimmed and upper-cased. Of several fields with one name the latest counts.
    std::optional<QString> value(QStringView name) const;
    // The same value written into buffer, which a reader of many records reuses: no allocation
    // for the short ASCII values of a log. The view refers to buffer.
    using ValueBuffer = ADIFValueBuffer;
    std::optional<QStringView> value(QStringView name, ValueBuffer &buffer) const;
    bool contains(QStringView name) const { return findField(name) != nullptr; }
    // Whether the field is there and its value (as value() gives it) is expected, without
    // building the value.
    bool hasValue(QStringView name, QStringView expected) const;
    bool isEmpty() const { return m_fields.isEmpty(); }

    // Every field by upper-cased name, later fields replacing earlier ones.
    QMap<QString, QString> fields() const;

private:
    friend class ADIFReaderAccess;

    struct Field {
        qsizetype nameBegin;
        qsizetype nameLength;
        qsizetype valueBegin;
        qsizetype valueLength;
        bool asciiName; // compared byte by byte; other names only after decoding
        quint32 nameKey; // length, first and last letter of an ASCII name: most names differ here
    };

    static quint32 nameKey(QByteArrayView asciiName);
    static quint32 nameKey(QStringView upperName);

    const Field *findField(QStringView name) const;
    QString fieldName(const Field &field) const;
    QString fieldValue(const Field &field) const;

    QByteArrayView m_document;
    QVarLengthArray<Field, 32> m_fields;
};

} // namespace quorvel
