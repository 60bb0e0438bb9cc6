// The DXCC window: building it the first time (the matrix of 340 entities against all 29
// bands, painted once), one keystroke in its search field (filter and repaint), and the two
// halves of importing a 200,000-QSO ADIF log (the read on the import thread, the merge into
// the store on the main thread).

#include "LoadedCore.h"
#include "ui/FlagImages.h"
#include "dxcc/ADIFFileImport.h"
#include "dxcc/DXCC.h"
#include "ui/dxcc/ConfirmationsTab.h"
#include "ui/dxcc/DXCCWindow.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

constexpr int kLogQSOs = 200'000;

DXCC &dxcc()
{
    static const bool allBands = [] {
        for (const QString &band : DXCC::bands())
            core().app().dxcc().setBandEnabled(band, true);
        return true;
    }();
    (void)allBands;
    return core().app().dxcc();
}

std::unique_ptr<DXCCWindow> makeWindow(FlagImages &flags)
{
    return std::make_unique<DXCCWindow>(dxcc(), core().app().wavelog(), flags);
}

void paint(DXCCWindow &window)
{
    benchmark::DoNotOptimize(window.confirmationsTab()->table()->viewport()->grab());
}

// Every iteration a new window with a cold flag cache, as at the first open of a run.
void openFirstTime(benchmark::State &state)
{
    for (auto _ : state) {
        FlagImages flags(DXCC::resourceFolder(), QStringLiteral("/nonexistent"));
        auto window = makeWindow(flags);
        window->open();
        QApplication::processEvents();
        paint(*window);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["columns"] = double(DXCC::bands().size());
}
BENCHMARK(openFirstTime)->Unit(benchmark::kMillisecond);

// A keystroke that narrows the list and one that widens it again, each with its repaint;
// a time per keystroke.
void searchKeystroke(benchmark::State &state)
{
    FlagImages flags(DXCC::resourceFolder(), QStringLiteral("/nonexistent"));
    auto window = makeWindow(flags);
    window->open();
    QApplication::processEvents();
    QLineEdit *search = window->confirmationsTab()->search();
    for (auto _ : state) {
        QTest::keyClick(search, Qt::Key_A);
        paint(*window);
        QTest::keyClick(search, Qt::Key_Backspace);
        paint(*window);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

const QString &logFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("log.adi"));
        QFile out(file);
        (void)out.open(QIODevice::WriteOnly);
        out.write("Generated log <EOH>\n");
        const char *bands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};
        for (int i = 0; i < kLogQSOs; ++i) {
            const QByteArray call = "K" + QByteArray::number(i % 10) + "A" + QByteArray::number(10000 + i % 50000);
            const QByteArray band = bands[i % 10];
            const QByteArray dxcc = QByteArray::number(1 + i % 300);
            out.write("<CALL:" + QByteArray::number(call.size()) + ">" + call
                      + "<BAND:" + QByteArray::number(band.size()) + ">" + band
                      + "<MODE:3>FT8<QSO_DATE:8>20250101<TIME_ON:6>120000<DXCC:" + QByteArray::number(dxcc.size()) + ">" + dxcc + "<GRIDSQUARE:4>FN42<LOTW_QSL_RCVD:1>"
                      + (i % 3 == 0 ? "Y" : "N") + "<EOR>\n");
        }
        return file;
    }();
    return path;
}

// The import thread's half: reading the file and collecting what it adds.
void import200kRead(benchmark::State &state)
{
    const QString &path = logFile();
    const QSet<qint64> ids = dxcc().entityIDs();
    for (auto _ : state)
        benchmark::DoNotOptimize(ADIFFileImport::read(path, ids));
    state.SetItemsProcessed(state.iterations() * kLogQSOs);
}
BENCHMARK(import200kRead)->Unit(benchmark::kMillisecond);

// The main thread's half: merging into the store, saving it and the views' reload.
void import200kMerge(benchmark::State &state)
{
    const auto collected = ADIFFileImport::read(logFile(), dxcc().entityIDs());
    for (auto _ : state) {
        state.PauseTiming();
        ADIFImport copy = *collected;
        state.ResumeTiming();
        benchmark::DoNotOptimize(dxcc().mergeADIF(std::move(copy)));
    }
    state.counters["worked"] = double(core().preferences().texts(QStringLiteral("dxWorked")).value_or(QStringList()).size());
}
BENCHMARK(import200kMerge)->Unit(benchmark::kMillisecond);

} // namespace
