// The paging grid over the 1,000,000-row table, shown offscreen and driven by
// keys, beside the same moves through QTableView over QSqlQueryModel on the
// same SQLite file: first screen, Last, Up, Down, PageDown, FindKey and the
// memory each one takes.
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "ConexionEmpresa.h"
#include "TablaMovimientos.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 1000000;
constexpr int kLinesPerCode = 100;
constexpr int kCodes = kRows / kLinesPerCode;
// The number of key presses per measurement. The labels printed at the end spell out 50 and 20 by
// hand and must be changed along with these constants.
constexpr int kMoves = 50;
constexpr int kPages = 20;

// Resident memory in KiB.
long ResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   12345 kB": dropping the six characters of the label and
    // trimming leaves the number as the first word. The result is 0 if the file cannot be opened
    // or has no such line.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Repaints included: the posted update is handled before the clock stops.
double Ms(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    // Runs the pending events inside the measured time, so the repaint that a move asks for is
    // paid by that move.
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Handles events after each press, so every step can be painted. Otherwise Qt could merge the
// updates of many presses into one and the moves would look cheaper than they are.
void Keys(QWidget* w, Qt::Key key, int times, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(w, key, mod);
        QApplication::processEvents();
    }
}

// One of these is filled for each side, with times in milliseconds for the whole group of key
// presses, not per key.
struct Results {
    double first = 0, last = 0, up = 0, down = 0, pages = 0, findKey = 0;
    long memoryKiB = 0;
};

void Row(const char* what, double grid, double qt)
{
    std::printf("%-36s %12.3f ms %14.3f ms\n", what, grid, qt);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // kvo_grid [folder [reuse]]: "reuse" keeps a table built by an earlier run
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const QString file = QDir(folder).filePath(QStringLiteral("BENCHKVO.db"));
    // Only an existing file can be reused, and its contents are not checked; otherwise the table
    // is built again.
    const bool reuse = argc > 2 && QByteArray(argv[2]) == "reuse" && QFile::exists(file);
    RegisterSqliteProvider();
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    auto* rng = QRandomGenerator::global();
    // The key is drawn once, before either side runs, so both look for the same record. The code
    // lies between 2500 and 7499 and the line between 1 and 100, so the row exists.
    const int findCode = kCodes / 4 + int(rng->bounded(kCodes / 2)), findLine = int(rng->bounded(kLinesPerCode)) + 1;
    Results grid, qt;
    try {
        if (!reuse)
            CrearTablaMovimientos(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder),
                                  QStringLiteral("BENCHKVO"), kRows, kLinesPerCode);

        {
            // The first window of the process pays for fonts, glyphs and the
            // style's scroll bars: paid here, before either side is measured.
            QStandardItemModel rows(100, 20);
            for (int r = 0; r < rows.rowCount(); ++r)
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.setItem(r, c, new QStandardItem(QStringLiteral("Abc xyz 0123456789,.-/")));
            QTableView warmUp;
            warmUp.setModel(&rows);
            warmUp.resize(800, 600);
            warmUp.show();
            QApplication::processEvents();
            warmUp.repaint();
        }
        // Handles what closing the warm-up window left in the queue, so it does not fall into the
        // first measurement.
        QApplication::processEvents();

        {
            // Owns the connection and the form. Leaving the block destroys them before the Qt side
            // starts.
            TNonVisualComponent root;
            AbrirConexionEmpresa(root, folder, QStringLiteral("BENCHKVO"));
            auto* form = new TNonVisualComponent(&root);
            form->SetName(QStringLiteral("fBENCH"));

            // Read once the connection is open, so the growth covers the table, the data source,
            // the grid and the rows they hold.
            const long before = ResidentKiB();
            QWidget window;
            window.resize(800, 600);
            // Declared outside the lambda because the later measurements and the deletes use them
            // too.
            TKVOTable* table = nullptr;
            TKVODBGrid* view = nullptr;
            grid.first = Ms([&] {
                table = new TKVOTable(form);
                table->SetName(QStringLiteral("Table1"));
                table->SetDatabaseName(QStringLiteral("BENCHKVO"));
                table->SetTableName(QStringLiteral("MOVIMIENTO"));
                auto* source = new TKVODataSource(form);
                source->SetName(QStringLiteral("DataSource1"));
                view = new TKVODBGrid(form, &window);
                view->SetName(QStringLiteral("DBGrid1"));
                // The three components are created and named under the form before this call; they
                // are linked, and the table opened, after it.
                form->LoadedAll();
                source->SetDataSet(table);
                view->SetDataSource(source);
                view->setGeometry(0, 0, 800, 600);
                table->Open();
                window.show();
                // Paints at once instead of waiting for an update event, so the first screen is
                // drawn within the measured time.
                view->repaint();
            });
            view->setFocus();
            grid.last = Ms([&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); });
            // Starts from the last row, where the previous step left the grid. The 50 moves up
            // give the 50 moves down room to go.
            grid.up = Ms([&] { Keys(view, Qt::Key_Up, kMoves); });
            grid.down = Ms([&] { Keys(view, Qt::Key_Down, kMoves); });
            // The return to the first row is not measured; it only gives the page moves the same
            // start on both sides.
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            QApplication::processEvents();
            grid.pages = Ms([&] { Keys(view, Qt::Key_PageDown, kPages); });
            grid.findKey = Ms([&] {
                if (!table->FindKey({Variant(findCode), Variant(findLine)}))
                    std::fprintf(stderr, "FindKey no encontró la clave\n");
            });
            // Read after the moves, so it includes what they left in memory.
            grid.memoryKiB = ResidentKiB() - before;
            // The grid goes before the table it shows, and both go before the window and the form
            // that hold them.
            delete view;
            delete table;
        }

        {
            const long before = ResidentKiB();
            // A named connection, leaving Qt's default one alone. The name is needed again to
            // remove it below.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
            db.setDatabaseName(file);
            if (!db.open()) {
                std::fprintf(stderr, "error: %s\n", db.lastError().text().toUtf8().constData());
                return 1;
            }
            // The model is declared before the view, so the view is destroyed first and does not
            // outlive its data.
            QSqlQueryModel model;
            QTableView view;
            view.resize(800, 600);
            qt.first = Ms([&] {
                // The order follows the primary key, so a row's number in the model equals the
                // count of keys before it. The key search below depends on that.
                model.setQuery(QStringLiteral("SELECT * FROM MOVIMIENTO ORDER BY Codigo, Linea"), db);
                view.setModel(&model);
                view.show();
                view.repaint();
            });
            if (model.lastError().isValid()) {
                std::fprintf(stderr, "error: %s\n", model.lastError().text().toUtf8().constData());
                return 1;
            }
            view.setFocus();
            // Gives the view a current cell for the keys to move from, outside the measured time.
            view.setCurrentIndex(model.index(0, 0));
            // The model knows only the rows fetched: Last fetches them all.
            qt.last = Ms([&] {
                while (model.canFetchMore())
                    model.fetchMore();
                QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
            });
            qt.up = Ms([&] { Keys(&view, Qt::Key_Up, kMoves); });
            qt.down = Ms([&] { Keys(&view, Qt::Key_Down, kMoves); });
            QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
            QApplication::processEvents();
            qt.pages = Ms([&] { Keys(&view, Qt::Key_PageDown, kPages); });
            // The row of the key from the index, then the model's row.
            qt.findKey = Ms([&] {
                QSqlQuery q(db);
                q.prepare(QStringLiteral(
                    "SELECT COUNT(*) FROM MOVIMIENTO WHERE Codigo < ? OR (Codigo = ? AND Linea < ?)"));
                // The placeholders are filled by position, which is why the code is bound twice.
                q.addBindValue(findCode);
                q.addBindValue(findCode);
                q.addBindValue(findLine);
                if (!q.exec() || !q.next()) {
                    std::fprintf(stderr, "error: %s\n", q.lastError().text().toUtf8().constData());
                    return;
                }
                const int row = q.value(0).toInt();
                // Last has already fetched the rows by now, so this loop matters only if the order
                // of the measurements changes.
                while (row >= model.rowCount() && model.canFetchMore())
                    model.fetchMore();
                view.setCurrentIndex(model.index(row, 0));
                view.scrollTo(model.index(row, 0));
            });
            qt.memoryKiB = ResidentKiB() - before;
            // Detaching the view and clearing the model releases the query, which must not be in
            // use when its connection is removed.
            view.setModel(nullptr);
            model.clear();
            view.hide();
        }
        // Placed outside the block because Qt requires that no QSqlDatabase copy or query still
        // uses a connection when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }

    std::printf("%-36s %15s %17s\n", "1.000.000 filas, 800x600", "TKVODBGrid", "QTableView+SQL");
    Row("abrir y primera pantalla", grid.first, qt.first);
    Row("Last (Ctrl+Fin)", grid.last, qt.last);
    Row("50 x Arriba", grid.up, qt.up);
    Row("50 x Abajo", grid.down, qt.down);
    Row("20 x AvPág desde el principio", grid.pages, qt.pages);
    Row("FindKey de una clave del medio", grid.findKey, qt.findKey);
    // The readings are in KiB, so dividing by 1024 gives MiB. Each figure is the growth during its
    // own side, not the size of the process.
    std::printf("%-36s %12.1f MiB %13.1f MiB\n", "memoria (VmRSS, crecimiento)", grid.memoryKiB / 1024.0,
                qt.memoryKiB / 1024.0);
    return 0;
}
