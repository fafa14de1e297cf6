#include "databaseaddress.h"
#include "importqueue.h"
#include "laplist.h"
#include "library.h"
#include "librarydialog.h"
#include "librarytest.h"
#include "mainwindow.h"
#include "rowoutputmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using Key = ViewModel::LapKey;
using Lap = LibraryTest::Lap;

namespace {

QString cell(const RowOutputModel &model, int row, const QString &key)
{
    return model.data(model.index(row, int(model.rows().columnOf(key))), Qt::DisplayRole)
        .toString();
}

// A lap as a row names it, and as the test's own laps do.
QString rowName(const RowOutputModel &model, int row)
{
    return cell(model, row, QStringLiteral("file")) + QLatin1Char('#')
        + cell(model, row, QStringLiteral("stint")) + QLatin1Char('/')
        + cell(model, row, QStringLiteral("lapNumber"));
}

QString lapName(const Lap &lap)
{
    return QStringLiteral("%1#%2/%3").arg(lap.file).arg(lap.stint).arg(lap.lapNumber);
}

int rowOf(const RowOutputModel &model, const Lap &lap)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (rowName(model, row) == lapName(lap))
            return row;
    }
    return -1;
}

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

// File > Open from Library, driven by mouse and keys: the laps of a library that the real
// ibt-library filled, narrowed by the filters, opened into the window; and the library's
// own message when it cannot be read.
class tst_LibraryDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsTheLaps_data();
    void listsTheLaps();
    void filtersOfferTheLibrarysNames();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void opensTwoLapsOfTwoFiles();
    void vanishedFile();
    void libraryErrors_data();
    void libraryErrors();
    void findsIbtLibrarysOwnLibrary();

private:
    LibraryDialog *openDialog();
    bool answered(LibraryDialog *dialog);
    void select(LibraryDialog *dialog, const QList<Lap> &laps);

    QTemporaryDir m_dir;
    LibraryTest::Sessions m_sessions;
    std::unique_ptr<MainWindow> m_window;
};

void tst_LibraryDialog::initTestCase()
{
    QVERIFY2(ViewerTest::host().load(), qPrintable(ViewerTest::host().errorString()));
    QVERIFY(m_sessions.write(m_dir.filePath(QStringLiteral("sessions"))));
    // Recent files go into the test's own settings; no library of the user's is found.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qunsetenv("IBT_LIBRARY");
    QCoreApplication::setOrganizationName(QStringLiteral("zum-tests"));
}

void tst_LibraryDialog::init()
{
    m_window = std::make_unique<MainWindow>(QStringLiteral(ZUM_PLUGIN_PATH));
    m_window->setLibrary(m_sessions.library);
    m_window->resize(1600, 950);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_LibraryDialog::cleanup()
{
    m_window.reset();
}

LibraryDialog *tst_LibraryDialog::openDialog()
{
    if (!m_window->libraryAction()->isEnabled())
        return nullptr;
    m_window->libraryAction()->trigger();
    auto *dialog = m_window->findChild<LibraryDialog *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog) || !answered(dialog))
        return nullptr;
    return dialog;
}

bool tst_LibraryDialog::answered(LibraryDialog *dialog)
{
    return QTest::qWaitFor([dialog] { return !dialog->isWaiting(); }, 60000);
}

void tst_LibraryDialog::select(LibraryDialog *dialog, const QList<Lap> &laps)
{
    QTableView *table = dialog->table();
    for (qsizetype i = 0; i < laps.size(); ++i) {
        const int row = rowOf(dialog->laps(), laps[i]);
        QVERIFY2(row >= 0, qPrintable(lapName(laps[i])));
        table->scrollTo(dialog->laps().index(row, 0));
        const QRect rect = table->visualRect(dialog->laps().index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier, rect.center());
    }
    QCOMPARE(table->selectionModel()->selectedRows().size(), laps.size());
}

void tst_LibraryDialog::listsTheLaps_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::newRow("by date") << false;
    QTest::newRow("by lap time") << true;
}

void tst_LibraryDialog::listsTheLaps()
{
    QFETCH(bool, byTime);
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    if (byTime) {
        QTest::keyClick(dialog->order(), Qt::Key_Down);
        QVERIFY(answered(dialog));
    }

    // The laps in the order ibt-library's own laps command gives them.
    QList<Lap> expected = m_sessions.laps;
    std::stable_sort(expected.begin(), expected.end(), [byTime](const Lap &a, const Lap &b) {
        if (byTime && a.time.has_value() != b.time.has_value())
            return a.time.has_value();
        if (byTime && a.time && *a.time != *b.time)
            return *a.time < *b.time;
        if (a.recorded != b.recorded)
            return a.recorded < b.recorded;
        return a.lapNumber < b.lapNumber;
    });
    const RowOutputModel &laps = dialog->laps();
    QCOMPARE(laps.rowCount(), expected.size());
    QCOMPARE(dialog->status()->text(), QStringLiteral("%1 laps").arg(expected.size()));
    for (int row = 0; row < laps.rowCount(); ++row) {
        const Lap &lap = expected[row];
        const auto is = [&](const char *key) {
            return cell(laps, row, QLatin1String(key));
        };
        QCOMPARE(is("file"), lap.file);
        QCOMPARE(is("lapNumber"), QString::number(lap.lapNumber));
        QCOMPARE(is("stint"), QString::number(lap.stint));
        QCOMPARE(is("lapInStint"), QString::number(lap.lapInStint));
        QCOMPARE(is("lapTimeSeconds"), lap.time ? LapTime::text(*lap.time) : QStringLiteral("-"));
        QCOMPARE(is("completed"), lap.completed ? QStringLiteral("yes") : QStringLiteral("no"));
        QCOMPARE(is("timed"), lap.timed ? QStringLiteral("yes") : QStringLiteral("no"));
        QCOMPARE(is("trackName"), lap.track);
        QCOMPARE(is("trackConfigName"), lap.config);
        QCOMPARE(is("carName"), lap.car);
        QCOMPARE(is("driverName"), lap.driver);
        QCOMPARE(is("recordingStart"), lap.recorded.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    }
    // The columns and laps of ibt-library laps itself, titles and identifiers alike.
    QStringList arguments {QStringLiteral("laps"), QStringLiteral("--db"), m_sessions.library};
    if (byTime)
        arguments << QStringLiteral("--sort") << QStringLiteral("time");
    const ToolProcess::Run table = LibraryTest::ibtLibrary(arguments);
    QCOMPARE(table.exitCode, 0);
    const QString titles = QString::fromUtf8(table.out.left(table.out.indexOf('\n')));
    QStringList shownTitles;
    for (int c = 0; c < laps.columnCount(); ++c)
        shownTitles.append(laps.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QCOMPARE(titles.simplified(), shownTitles.join(u' '));
    const ToolProcess::Run csv = LibraryTest::ibtLibrary(arguments << QStringLiteral("--csv"));
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    QCOMPARE(lines.size() - 1, laps.rowCount());
    for (int row = 0; row < laps.rowCount(); ++row)
        QCOMPARE(cell(laps, row, QStringLiteral("id")),
                 QString::fromUtf8(lines[row + 1].split(',').first()));

    // For a person to look at: ZUM_LIBRARY_DIALOG_PICTURE=FILE.png saves the dialog.
    if (const QString picture = qEnvironmentVariable("ZUM_LIBRARY_DIALOG_PICTURE");
        !picture.isEmpty() && !byTime)
        dialog->grab().save(picture);
}

void tst_LibraryDialog::filtersOfferTheLibrarysNames()
{
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->trackFilter()->count() > 1; }, 60000));
    const auto names = [this](QString Lap::*field) {
        QStringList found {QString()};
        for (const Lap &lap : m_sessions.laps) {
            if (!found.contains(lap.*field))
                found.append(lap.*field);
        }
        std::sort(found.begin() + 1, found.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return found;
    };
    QCOMPARE(itemsOf(dialog->trackFilter()), names(&Lap::track));
    QCOMPARE(itemsOf(dialog->carFilter()), names(&Lap::car));
    QCOMPARE(itemsOf(dialog->driverFilter()), names(&Lap::driver));
    QCOMPARE(dialog->trackFilter()->count(), 3);
    QCOMPARE(dialog->carFilter()->count(), 3);
    // Every session here is a practice session.
    QCOMPARE(dialog->kindFilter()->count(), 2);
    QVERIFY(!dialog->kindFilter()->itemText(1).isEmpty());
}

void tst_LibraryDialog::filtersNarrowTheList_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("car");
    QTest::addColumn<QString>("driver"); // chosen from the list
    QTest::addColumn<bool>("timed");
    QTest::addColumn<int>("since"); // the day of this file's recording on; -1: none
    QTest::addColumn<int>("until"); // up to the day of this file's recording; -1: none
    QTest::newRow("track by part of its name") << "OULTON"
                                               << ""
                                               << "" << false << -1 << -1;
    QTest::newRow("car by part of its name") << ""
                                             << "911"
                                             << "" << false << -1 << -1;
    QTest::newRow("driver from the list") << ""
                                          << ""
                                          << "Marta Lindqvist" << false << -1 << -1;
    QTest::newRow("timed laps only") << ""
                                     << ""
                                     << "" << true << -1 << -1;
    QTest::newRow("since a day") << ""
                                 << ""
                                 << "" << false << 0 << -1;
    QTest::newRow("until a day") << ""
                                 << ""
                                 << "" << false << -1 << 0;
    QTest::newRow("track, car and timed") << "pace"
                                          << "gt4"
                                          << "" << true << -1 << -1;
}

void tst_LibraryDialog::filtersNarrowTheList()
{
    QFETCH(QString, track);
    QFETCH(QString, car);
    QFETCH(QString, driver);
    QFETCH(bool, timed);
    QFETCH(int, since);
    QFETCH(int, until);
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->driverFilter()->count() > 1; }, 60000));

    if (!track.isEmpty())
        QTest::keyClicks(dialog->trackFilter()->lineEdit(), track);
    if (!car.isEmpty())
        QTest::keyClicks(dialog->carFilter()->lineEdit(), car);
    for (int i = 0;
         i < dialog->driverFilter()->count() && dialog->driverFilter()->currentText() != driver;
         ++i)
        QTest::keyClick(dialog->driverFilter(), Qt::Key_Down);
    QCOMPARE(dialog->driverFilter()->currentText(), driver);
    if (timed)
        QTest::mouseClick(dialog->timedFilter(), Qt::LeftButton);
    const auto dayOf = [this](int file) {
        return m_sessions.where([&](const Lap &lap) { return lap.file == m_sessions.files[file]; })
            .first()
            .recorded.date();
    };
    if (since >= 0) {
        dialog->sinceDate()->setDate(dayOf(since));
        QTest::mouseClick(dialog->sinceFilter(), Qt::LeftButton);
    }
    if (until >= 0) {
        dialog->untilDate()->setDate(dayOf(until));
        QTest::mouseClick(dialog->untilFilter(), Qt::LeftButton);
    }
    QVERIFY(answered(dialog));

    const QList<Lap> expected = m_sessions.where([&](const Lap &lap) {
        const QString trackNames = lap.track + u'\n' + lap.config;
        return trackNames.contains(track, Qt::CaseInsensitive)
            && lap.car.contains(car, Qt::CaseInsensitive)
            && lap.driver.contains(driver, Qt::CaseInsensitive) && (!timed || lap.timed)
            && (since < 0 || lap.recorded.date() >= dayOf(since))
            && (until < 0 || lap.recorded.date() <= dayOf(until));
    });
    // The filter narrows the list, to some of its laps.
    QVERIFY(expected.size() > 0);
    QVERIFY(expected.size() < m_sessions.laps.size());
    QStringList wanted;
    for (const Lap &lap : expected)
        wanted.append(lapName(lap));
    QStringList shown;
    for (int row = 0; row < dialog->laps().rowCount(); ++row)
        shown.append(rowName(dialog->laps(), row));
    wanted.sort();
    shown.sort();
    QCOMPARE(shown, wanted);
}

void tst_LibraryDialog::opensTwoLapsOfTwoFiles()
{
    // The slower flying lap of each of two files, neither of them the lap its file opens
    // with, nor the fastest of all that would be the reference without a choice.
    const Lap slow = m_sessions.timedLaps(m_sessions.files[0]).first();
    const Lap fast = m_sessions.timedLaps(m_sessions.files[1]).first();
    QVERIFY(*fast.time < *slow.time);
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    select(dialog, {slow, fast});
    QSignalSpy idle(&m_window->imports(), &ImportQueue::idle);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QVERIFY(idle.wait(120000));
    QVERIFY(!dialog->isVisible());

    ViewModel &model = m_window->model();
    QCOMPARE(model.files().size(), 2);
    const Key slowKey = LibraryTest::keyOf(model, slow), fastKey = LibraryTest::keyOf(model, fast);
    QVERIFY(slowKey.isValid() && fastKey.isValid());
    QCOMPARE(model.overlaid(), QList<Key>({slowKey, fastKey}));
    // The fastest chosen lap, not the fastest of all.
    QVERIFY(model.best() != fastKey);
    QCOMPARE(model.reference(), fastKey);
    // The lap list ticks exactly those.
    LapList *list = m_window->lapList();
    for (int row = 0; row < list->rowCount(); ++row) {
        const bool chosen = row == list->rowOf(slowKey) || row == list->rowOf(fastKey);
        QCOMPARE(list->item(row, LapList::OverlayColumn)->checkState(),
                 chosen ? Qt::Checked : Qt::Unchecked);
    }
}

void tst_LibraryDialog::vanishedFile()
{
    // Copies of two files in a library of their own; one is deleted after it was added.
    QTemporaryDir dir;
    QList<Lap> chosen;
    for (const QString &file : {m_sessions.files[0], m_sessions.files[1]}) {
        chosen.append(m_sessions.timedLaps(file).first());
        chosen.last().file = dir.filePath(QFileInfo(file).fileName());
        QVERIFY(QFile::copy(file, chosen.last().file));
    }
    const QString library = dir.filePath(QStringLiteral("library.sqlite"));
    QVERIFY(LibraryTest::add(library, {chosen[0].file, chosen[1].file}));
    m_window->setLibrary(library);
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    select(dialog, chosen);
    QVERIFY(QFile::remove(chosen[0].file));

    QSignalSpy idle(&m_window->imports(), &ImportQueue::idle);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QVERIFY(idle.wait(120000));
    const QString messages = m_window->messages()->toPlainText();
    QVERIFY2(messages.contains(QDir::toNativeSeparators(chosen[0].file)
                               + QStringLiteral(": not opened: ")),
             qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("ibt-library check")), qPrintable(messages));
    // The other lap opens.
    ViewModel &model = m_window->model();
    QCOMPARE(model.files().size(), 1);
    QCOMPARE(model.overlaid(), QList<Key> {LibraryTest::keyOf(model, chosen[1])});
}

void tst_LibraryDialog::libraryErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a lap library") << "foreign";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("of a newer ibt-library") << "newer";
    QTest::newRow("server down") << "server";
    QTest::newRow("password in the address") << "password";
}

void tst_LibraryDialog::libraryErrors()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString address = dir.filePath(QStringLiteral("library.sqlite"));
    if (kind == u"foreign" || kind == u"newer") {
        if (kind == u"newer")
            QVERIFY(QFile::copy(m_sessions.library, address));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kind);
            db.setDatabaseName(address);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(kind == u"foreign"
                                   ? QStringLiteral("CREATE TABLE customers (name TEXT)")
                                   : QStringLiteral("UPDATE library_info SET version = 99")));
        }
        QSqlDatabase::removeDatabase(kind);
    } else if (kind == u"damaged") {
        QFile file(address);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    } else if (kind == u"server") {
        // Nothing listens on port 1.
        address = QStringLiteral("postgresql://driver@127.0.0.1:1/laps?connect_timeout=5");
    } else {
        address = QStringLiteral("postgresql://driver:secret@127.0.0.1/laps");
    }
    // The library's own words, as ibt-library gives them.
    QString expected;
    const std::optional<DatabaseAddress> parsed = DatabaseAddress::parse(address, &expected);
    if (parsed) {
        Library library(*parsed);
        QVERIFY(!library.open(Library::Access::Read));
        expected = library.errorString();
    }
    QVERIFY(!expected.isEmpty());

    m_window->setLibrary(address);
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY2(dialog->status()->text().endsWith(expected), qPrintable(dialog->status()->text()));
    QVERIFY(!dialog->status()->text().contains(QStringLiteral("secret")));
    QCOMPARE(dialog->laps().rowCount(), 0);
    QVERIFY(!dialog->openButton()->isEnabled());
    if (kind == u"foreign")
        QVERIFY2(dialog->status()->text().contains(QStringLiteral("not a lap library")),
                 qPrintable(dialog->status()->text()));
}

void tst_LibraryDialog::findsIbtLibrarysOwnLibrary()
{
    // Without --db or IBT_LIBRARY, and no library yet, there is nothing to open from.
    m_window->setLibrary(QString());
    QVERIFY(!m_window->libraryAction()->isEnabled());

    // ibt-library fills its own default library, in the same data folder, under its own
    // application name, which is not this program's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("IBT_LIBRARY"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    const ToolProcess::Run added
        = LibraryTest::ibtLibrary({QStringLiteral("add"), m_sessions.files[2]}, environment);
    QVERIFY2(added.exitCode == 0, added.err.constData());
    QStringList made;
    QDirIterator found(qEnvironmentVariable("XDG_DATA_HOME"), {QStringLiteral("*.sqlite")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        made.append(found.next());
    QCOMPARE(made.size(), 1);

    init();
    m_window->setLibrary(QString());
    QVERIFY(m_window->libraryAction()->isEnabled());
    QCOMPARE(m_window->library().displayText(), QDir::toNativeSeparators(made.first()));
    LibraryDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->laps().rowCount(),
             m_sessions.where([this](const Lap &lap) { return lap.file == m_sessions.files[2]; })
                 .size());
}

QTEST_MAIN(tst_LibraryDialog)
#include "tst_librarydialog.moc"
