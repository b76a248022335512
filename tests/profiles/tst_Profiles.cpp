// Settings saved to and loaded from real files, with no window.
#include "profiles/IniFile.h"
#include "profiles/Profiles.h"
#include "settings/FieldCatalogue.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
// Ties a key of the file to the field that holds it. defaultShown is the text on the page, not the
// stored value: WD defaults to 10 in the file but shows "26", and SSM to 0 but shows "1".
struct KeyRow {
    const char *section, *key, *field, *defaultShown;
};

// Each key, the field it holds and what the field shows with the key's default.
const KeyRow Keys[] = {
    {"Basic", "LBP", "cbbBasLowBat", "10"},
    {"Basic", "LC", "speBasCurrLim", "10"},
    {"Basic", "ALC0", "speBasAssist0CurrLim", "10"},
    {"Basic", "ALC1", "speBasAssist1CurrLim", "10"},
    {"Basic", "ALC2", "speBasAssist2CurrLim", "10"},
    {"Basic", "ALC3", "speBasAssist3CurrLim", "10"},
    {"Basic", "ALC4", "speBasAssist4CurrLim", "10"},
    {"Basic", "ALC5", "speBasAssist5CurrLim", "10"},
    {"Basic", "ALC6", "speBasAssist6CurrLim", "10"},
    {"Basic", "ALC7", "speBasAssist7CurrLim", "10"},
    {"Basic", "ALC8", "speBasAssist8CurrLim", "10"},
    {"Basic", "ALC9", "speBasAssist9CurrLim", "10"},
    {"Basic", "ALBP0", "speBasAssist0SpdLim", "10"},
    {"Basic", "ALBP1", "speBasAssist1SpdLim", "10"},
    {"Basic", "ALBP2", "speBasAssist2SpdLim", "10"},
    {"Basic", "ALBP3", "speBasAssist3SpdLim", "10"},
    {"Basic", "ALBP4", "speBasAssist4SpdLim", "10"},
    {"Basic", "ALBP5", "speBasAssist5SpdLim", "10"},
    {"Basic", "ALBP6", "speBasAssist6SpdLim", "10"},
    {"Basic", "ALBP7", "speBasAssist7SpdLim", "10"},
    {"Basic", "ALBP8", "speBasAssist8SpdLim", "10"},
    {"Basic", "ALBP9", "speBasAssist9SpdLim", "10"},
    {"Basic", "WD", "cbbBasWheelDiam", "26"},
    {"Basic", "SMM", "cbbBasSpdMtrType", "External, Wheel Meter"},
    {"Basic", "SMS", "speBasSpdMtrSig", "10"},
    {"Pedal Assist", "PT", "cbbPASPedalSensType", "None"},
    {"Pedal Assist", "DA", "cbbPASDesigAssist", "By Display's Command"},
    {"Pedal Assist", "SL", "cbbPASSpdLim", "By Display's Command"},
    {"Pedal Assist", "SSM", "cbbPASSlowStartMode", "1"},
    {"Pedal Assist", "WM", "cbbPASWorkMode", "Undeterminated"},
    {"Pedal Assist", "SC", "spePASStartCurr", "10"},
    {"Pedal Assist", "SDN", "spePASStartDeg", "10"},
    {"Pedal Assist", "TS", "spePASStopDelay", "10"},
    {"Pedal Assist", "CD", "spePASCurrDecay", "8"},
    {"Pedal Assist", "SD", "spePASStopDecay", "10"},
    {"Pedal Assist", "KC", "spePASKeepCurr", "10"},
    {"Throttle Handle", "SV", "speThrStartVolt", "10"},
    {"Throttle Handle", "EV", "speThrEndVolt", "10"},
    {"Throttle Handle", "MODE", "cbbThrMode", "Speed"},
    {"Throttle Handle", "DA", "cbbThrAssistLvl", "By Display's Command"},
    {"Throttle Handle", "SL", "edThrSpeedLim", "By Display's Command"},
    {"Throttle Handle", "SC", "speThrStartCurr", "10"},
};

// What a save of the default content writes into a new file.
const QByteArray DefaultProfileFile = "[Basic]\r\n"
                                      "LBP=10\r\nLC=10\r\n"
                                      "ALC0=10\r\nALC1=10\r\nALC2=10\r\nALC3=10\r\nALC4=10\r\n"
                                      "ALC5=10\r\nALC6=10\r\nALC7=10\r\nALC8=10\r\nALC9=10\r\n"
                                      "ALBP0=10\r\nALBP1=10\r\nALBP2=10\r\nALBP3=10\r\nALBP4=10\r\n"
                                      "ALBP5=10\r\nALBP6=10\r\nALBP7=10\r\nALBP8=10\r\nALBP9=10\r\n"
                                      "WD=10\r\nSMM=0\r\nSMS=10\r\n"
                                      "[Pedal Assist]\r\n"
                                      "PT=0\r\nDA=0\r\nSL=0\r\nSSM=0\r\nWM=0\r\n"
                                      "SC=10\r\nSDN=10\r\nTS=10\r\nCD=8\r\nSD=10\r\nKC=10\r\n"
                                      "[Throttle Handle]\r\n"
                                      "SV=10\r\nEV=10\r\nMODE=0\r\nDA=0\r\nSL=0\r\nSC=10\r\n";

// Looks up a field by the name used in the key table. An unknown name is an error in the test
// itself, so it aborts the run instead of failing one row.
FieldId field(const char *name) {
    const auto id = FieldNamed(QLatin1String(name));
    if (!id)
        qFatal("no field %s", name);
    return *id;
}

#ifdef Q_OS_UNIX
// Lets no file grow beyond a few bytes while it lives, like a disk that is full;
// unlike permissions this stops root too.
class FileSizeLimit {
public:
    // Ignores SIGXFSZ before lowering the limit, since the signal's default action would end the
    // process when a write passes it; ignored, the write reports an error instead.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        // The hard limit is left alone, so the destructor can raise the soft one again without
        // special rights.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores on every way out of the scope, an exception included. The limit holds for the whole
    // process, so it must not outlast the one save it is meant for.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif
} // namespace

// The tests share one folder and one Settings. QTest calls init() before each test and each data
// row, so s starts at the defaults every time, whereas files stay until they are overwritten or
// removed.
class tst_Profiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    Settings s;

    // Just puts the path together; nothing is created, so it also serves for files that are meant
    // to be missing.
    QString path(const QString &name) const { return dir.filePath(name); }
    // Replaces an existing file and keeps the line ends as given, as the file is not opened in
    // text mode.
    QString write(const QString &name, const QByteArray &content) {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(name));
        return path(name);
    }
    // A file that cannot be opened gives an empty array, so tests that care whether a file exists
    // have to ask separately.
    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text as the page shows it: for a list that is the item, not its position. Tests that
    // need the position use s.number().
    QString shown(const char *name) const { return s.text(field(name)); }

    // Moves every field away from what a default would give it.
    void disturbFields() {
        // Number fields go to their minimum and fixed lists to their last item. Without this a
        // load that stored nothing would pass as one that set the defaults, because init() has
        // already set them.
        for (const FieldInfo &f : Catalogue) {
            if (f.kind == FieldKind::Number)
                s.set(f.id, f.minimum);
            else if (f.kind == FieldKind::FixedList)
                s.set(f.id, int(ItemsOf(f.items).size()) - 1);
        }
        // The low battery is held as a text and has its own setter.
        s.setLowBattery(QStringLiteral("55"));
    }

    // Every field shows its default, except those named in changed.
    void expectDefaults(const QHash<QString, QString> &changed = {}) {
        // changed is keyed by field name and holds the text expected instead of the default; a
        // field not named there is compared with defaultShown. By default a failure leaves this
        // helper at once, so the first wrong field is the one reported.
        for (const KeyRow &row : Keys) {
            const QString name = QLatin1String(row.field);
            const QString expected = changed.value(name, QLatin1String(row.defaultShown));
            if (shown(row.field) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 shows \"%2\", expected \"%3\"")
                                     .arg(name, shown(row.field), expected)));
        }
    }

private slots:
    // Settings as the window holds them after its start without a default profile.
    void init() {
        // The new object also drops any text that a test left in a number field. No test writes
        // no-default.el, so the load finds no file and sets every default.
        s = Settings();
        LoadSettings(path(QStringLiteral("no-default.el")), s);
    }

    void missingFileGivesEveryDefault() {
        disturbFields();
        LoadSettings(path(QStringLiteral("missing.el")), s);
        expectDefaults();
    }

    void fileWithOnlyCurrentLimit() {
        disturbFields();
        // One key out of 42 is present, so the other 41 fields must return from their disturbed
        // values to the defaults.
        LoadSettings(write(QStringLiteral("lc.el"), "[Basic]\r\nLC=40\r\n"), s);
        expectDefaults({{QStringLiteral("speBasCurrLim"), QStringLiteral("40")}});
    }

    // Text of two or four bytes a character holds no key a profile reader
    // finds: it is refused naming its encoding, with a mark or without, and the
    // fields keep their values; text of single bytes is read.
    void wideTextRefusedByEncoding_data() {
        QTest::addColumn<int>("encoding"); // QStringConverter::Encoding
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("named"); // empty: read
        using C = QStringConverter;
        QTest::newRow("UTF-16 LE") << int(C::Utf16LE) << true << "UTF-16 (little-endian)";
        QTest::newRow("UTF-16 BE") << int(C::Utf16BE) << true << "UTF-16 (big-endian)";
        // Without a mark the encoding has to be told from the bytes themselves, and the message
        // must still name the right byte order.
        QTest::newRow("UTF-16 LE, no mark") << int(C::Utf16LE) << false << "UTF-16 (little-endian)";
        QTest::newRow("UTF-16 BE, no mark") << int(C::Utf16BE) << false << "UTF-16 (big-endian)";
        QTest::newRow("UTF-32 LE") << int(C::Utf32LE) << true << "UTF-32 (little-endian)";
        QTest::newRow("UTF-32 BE, no mark") << int(C::Utf32BE) << false << "UTF-32 (big-endian)";
        QTest::newRow("UTF-8") << int(C::Utf8) << true << QString();
        QTest::newRow("ASCII") << int(C::Latin1) << false << QString();
    }
    void wideTextRefusedByEncoding() {
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        QFETCH(QString, named);
        // WriteBom puts the mark in front of the text; the default flag leaves it out. The text is
        // the same in each row, just its bytes differ.
        QStringEncoder encode(QStringConverter::Encoding(encoding),
                              mark ? QStringConverter::Flag::WriteBom
                                   : QStringConverter::Flag::Default);
        const QByteArray content = encode(QStringLiteral("; bike\r\n[Basic]\r\nLC=40\r\n"));
        const QString file = write(QStringLiteral("wide.el"), content);
        // After init() the fields hold defaults, so a refused load that reset them would go
        // unnoticed. Disturbed values and the copy taken next make such a change visible.
        disturbFields();
        const Settings before = s;
        try {
            LoadSettings(file, s);
            // Reached when the load did not throw, which is right just for the rows that name no
            // encoding.
            QVERIFY2(named.isEmpty(), "read as a profile");
            QCOMPARE(shown("speBasCurrLim"), QStringLiteral("40"));
        } catch (const ENotProfileFile &e) {
            QVERIFY2(!named.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(file) && e.message().contains(named),
                     qPrintable(e.message()));
            // The refusal has to come before the first field is assigned.
            QVERIFY(s == before);
        }
    }

    // The low-battery number shows the parsed number unchanged.
    void numberText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        // 0x, $ and a bare x all announce hexadecimal digits, in either letter case: 1A is 1 * 16
        // + 10 = 26.
        QTest::newRow("0x1A") << QByteArray("0x1A") << "26";
        QTest::newRow("0X1a") << QByteArray("0X1a") << "26";
        QTest::newRow("$1a") << QByteArray("$1a") << "26";
        QTest::newRow("x1A") << QByteArray("x1A") << "26";
        QTest::newRow("blanks around") << QByteArray("  12  ") << "12";
        QTest::newRow("+7") << QByteArray("+7") << "7";
        // The text has to be a number as a whole. 12abc gives the default 10, not the 12 it starts
        // with.
        QTest::newRow("12abc") << QByteArray("12abc") << "10";
        QTest::newRow("1.5") << QByteArray("1.5") << "10";
        QTest::newRow("empty") << QByteArray("") << "10";
        QTest::newRow("lone minus") << QByteArray("-") << "10";
        // The largest signed 32-bit value is still taken; one more, in the next row, falls back to
        // the default.
        QTest::newRow("2147483647") << QByteArray("2147483647") << "2147483647";
        QTest::newRow("2147483648") << QByteArray("2147483648") << "10";
        // Hexadecimal digits may fill all 32 bits and are then read as a signed value, so this is
        // -1, while the decimal 2147483648 is refused.
        QTest::newRow("$FFFFFFFF") << QByteArray("$FFFFFFFF") << "-1";
        // The sign stands before the prefix: minus 10 hexadecimal is -16.
        QTest::newRow("-$10") << QByteArray("-$10") << "-16";
        // A leading zero does not mean octal, which would give 30.
        QTest::newRow("036") << QByteArray("036") << "36";
    }
    void numberText() {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        LoadSettings(write(QStringLiteral("n.el"), "[Basic]\r\nLBP=" + text + "\r\n"), s);
        QCOMPARE(s.lowBattery(), shown);
    }

    // A readable number outside the field's range moves to the nearer end and is not replaced by
    // the default: 300 becomes 255, -5 becomes 0, and $FFFFFFFF, read as -1, becomes 1.
    void valueLimitedByField_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LC=300") << QByteArray("LC=300") << "speBasCurrLim"
                                << "255";
        QTest::newRow("ALC3=-5") << QByteArray("ALC3=-5") << "speBasAssist3CurrLim"
                                 << "0";
        QTest::newRow("SMS=$FFFFFFFF") << QByteArray("SMS=$FFFFFFFF") << "speBasSpdMtrSig"
                                       << "1";
    }
    void valueLimitedByField() {
        QFETCH(QByteArray, line);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        LoadSettings(write(QStringLiteral("r.el"), "[Basic]\r\n" + line + "\r\n"), s);
        // The column variable field hides the function of that name, so the function is called
        // with ::.
        QCOMPARE(s.text(::field(qPrintable(field))), shown);
    }

    void positionNamingNoItem() {
        const QString file = write(QStringLiteral("pt.el"), "[Pedal Assist]\r\nPT=9\r\n");
        LoadSettings(file, s);
        // A list position without an item becomes -1 with an empty text. It is not replaced by the
        // default 0, and the save below writes -1, so the 9 of the file is lost.
        QCOMPARE(s.number(field("cbbPASPedalSensType")), -1);
        QCOMPARE(s.text(field("cbbPASPedalSensType")), QString());
        SaveSettings(file, s);
        QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Pedal Assist"), QStringLiteral("PT")),
                 QStringLiteral("-1"));
    }

    void lowBatteryNumberBesideItems_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        // Unlike the fixed lists, the low battery takes a number that none of its items holds.
        QTest::newRow("LBP=99, held by no item") << QByteArray("99") << "99";
        QTest::newRow("LBP=abc") << QByteArray("abc") << "10";
    }
    void lowBatteryNumberBesideItems() {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        LoadSettings(write(QStringLiteral("lbp.el"), "[Basic]\r\nLBP=" + value + "\r\n"), s);
        QCOMPARE(s.lowBattery(), shown);
    }

    // DA, SL and SC occur in both sections. Each pair gets two different values, so a key read
    // from the wrong section shows.
    void sameKeyNamesInTwoSections() {
        LoadSettings(write(QStringLiteral("two.el"),
                           "[Pedal Assist]\r\nDA=3\r\nSL=4\r\nSC=15\r\n"
                           "[Throttle Handle]\r\nDA=5\r\nSL=6\r\nSC=70\r\n"),
                     s);
        QCOMPARE(s.number(field("cbbPASDesigAssist")), 3);
        QCOMPARE(s.number(field("cbbPASSpdLim")), 4);
        QCOMPARE(s.number(field("spePASStartCurr")), 15);
        QCOMPARE(s.number(field("cbbThrAssistLvl")), 5);
        QCOMPARE(s.number(field("edThrSpeedLim")), 6);
        QCOMPARE(s.number(field("speThrStartCurr")), 70);

        // Changing one section's key leaves the other's alone.
        const QString file = path(QStringLiteral("two.el"));
        s.set(field("cbbThrAssistLvl"), 9);
        SaveSettings(file, s);
        // The throttle's DA has changed from 5 to 9, while the Pedal Assist one still holds the 3
        // it was loaded with.
        QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Throttle Handle"), QStringLiteral("DA")),
                 QStringLiteral("9"));
        QCOMPARE(TIniFile(file).ReadString(QStringLiteral("Pedal Assist"), QStringLiteral("DA")),
                 QStringLiteral("3"));
    }

    void namesInOtherLetterCase() {
        disturbFields();
        // Section names and keys are spelt in other cases than the table has them; both values
        // must arrive and the rest take their defaults.
        LoadSettings(write(QStringLiteral("case.el"), "[basic]\r\nlc=40\r\n[PEDAL ASSIST]\r\n"
                                                      "Kc=33\r\n"),
                     s);
        expectDefaults({{QStringLiteral("speBasCurrLim"), QStringLiteral("40")},
                        {QStringLiteral("spePASKeepCurr"), QStringLiteral("33")}});
    }

    void newFileHasSectionsAndKeysInOrder() {
        LoadSettings(path(QStringLiteral("missing.el")), s);
        const QString file = path(QStringLiteral("new.el"));
        SaveSettings(file, s);
        // Compares the bytes, so the order of sections and keys and the CRLF line ends are part of
        // what is checked.
        QCOMPARE(read(file), DefaultProfileFile);
    }

    void saveThenLoadRestoresTheContent() {
        s.setLowBattery(QStringLiteral("036"));
        s.set(field("speBasCurrLim"), 25);
        s.set(field("speBasAssist9SpdLim"), 0);
        s.set(field("cbbBasWheelDiam"), 12);
        s.set(field("edThrSpeedLim"), -1);
        s.set(field("spePASCurrDecay"), 3);
        s.set(field("cbbPASWorkMode"), 71);
        // Takes the expected texts from the fields before the save, so the comparison at the end
        // covers the untouched fields as well.
        QHash<QString, QString> saved;
        for (const KeyRow &row : Keys)
            saved.insert(QLatin1String(row.field), shown(row.field));
        // The field shows "036" as it was set, but the file stores a number, so it comes back as
        // "36".
        saved[QStringLiteral("cbbBasLowBat")] = QStringLiteral("36");

        const QString file = path(QStringLiteral("round.el"));
        SaveSettings(file, s);
        // Otherwise the fields would still hold the saved values and a load that did nothing would
        // pass.
        disturbFields();
        LoadSettings(file, s);
        expectDefaults(saved); // every field as saved
    }

    void saveKeepsForeignContent() {
        // A saved profile that someone annotated by hand.
        const QString file = path(QStringLiteral("annotated.el"));
        SaveSettings(file, s);
        QByteArray annotated = read(file);
        annotated.prepend("; Cargo bike, 48 V\r\n[Workshop]\r\nOwner=Kim\r\n\r\n");
        // LC=10 with its line end occurs once: the assist keys have a digit before the =, as in
        // ALC0=10. The foreign key and the comment thus land in the middle of [Basic].
        annotated.replace("LC=10\r\n", "LC=10\r\nNote=checked 2024\r\n; next: the levels\r\n");
        // Adds an empty line that ends in a bare LF, and text behind the ]. The header must still
        // be recognised, or the save would add a second [Throttle Handle] at the end.
        annotated.replace("[Throttle Handle]\r\n", "\n[Throttle Handle]   ; thumb\r\n");
        // A foreign section with a key named SC, and a last line without line end: neither may
        // change.
        annotated.append("\r\n[Extra]\r\nSC=3");
        write(QStringLiteral("annotated.el"), annotated);

        s.set(field("speBasCurrLim"), 30);
        s.set(field("speThrStartCurr"), 55);
        SaveSettings(file, s);
        // Starts from the annotated text and changes two values in it, so any other byte the save
        // touches makes the comparison fail.
        QByteArray expected = annotated;
        expected.replace("LC=10\r\n", "LC=30\r\n");
        // The throttle's SC, not the Pedal Assist one nor the foreign section's.
        expected.replace("SC=10\r\n\r\n[Extra]", "SC=55\r\n\r\n[Extra]");
        QCOMPARE(read(file), expected);

        SaveSettings(file, s);
        QCOMPARE(read(file), expected); // saving the same content again changes nothing
    }

    void saveIntoFileWithoutProfileSections() {
        const QByteArray foreign = "; just notes\r\n[Workshop]\r\nOwner=Kim\r\n";
        const QString file = write(QStringLiteral("notes.txt"), foreign);
        LoadSettings(path(QStringLiteral("missing.el")), s);
        SaveSettings(file, s);
        // The notes stay in front as they are, and the missing sections follow in the form and
        // order they have in a new file.
        QCOMPARE(read(file), foreign + DefaultProfileFile);
    }

    void lowBatteryTextNoNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("existing");
        QTest::newRow("empty, existing file") << QString() << true;
        QTest::newRow("empty, no file") << QString() << false;
        // The save is stricter than the load: a blank around a number in the file is skipped when
        // read, but a blank in the field's text is refused.
        QTest::newRow("trailing blank, existing file") << QStringLiteral("42 ") << true;
    }
    void lowBatteryTextNoNumber() {
        QFETCH(QString, text);
        QFETCH(bool, existing);
        const QByteArray old = "[Basic]\r\nLBP=42\r\nLC=20\r\n";
        const QString file = path(QStringLiteral("lbp-error.el"));
        // The rows share a file name, so the file of an earlier row must not pass for one that
        // this row's save created.
        QFile::remove(file);
        if (existing)
            write(QStringLiteral("lbp-error.el"), old);
        s.setLowBattery(text);
        // A valid change beside the bad text. LC=20 must stay in the file, which shows that the
        // refusal comes before anything is written.
        s.set(field("speBasCurrLim"), 30);
        try {
            SaveSettings(file, s);
            QFAIL("the save reported success");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("The profile was not saved: \"Low Battery "
                                                 "Protection [V]\" holds \"%1\", which is not a "
                                                 "whole number")
                                      .arg(text));
        }
        // A refused save must not create a file where there was none.
        QCOMPARE(QFileInfo::exists(file), existing);
        if (existing)
            QCOMPARE(read(file), old);
    }

    // A number field that holds a text would be saved as its minimum: refused,
    // named with its text, the file untouched; the first such field in page order.
    void numberTextNotSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << "speBasCurrLim"
                                 << "12.5";
        QTest::newRow("lone minus") << "spePASStartCurr"
                                    << "-";
        QTest::newRow("empty") << "speThrEndVolt"
                               << "";
        // This is 2 to the power of 32: all digits, but too large for the 32-bit number a field
        // holds.
        QTest::newRow("beyond 32 bits") << "speBasSpdMtrSig"
                                        << "4294967296";
    }
    void numberTextNotSaved() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const QByteArray old = "[Basic]\r\nLBP=42\r\nLC=20\r\n";
        const QString file = path(QStringLiteral("number-text.el"));
        write(QStringLiteral("number-text.el"), old);
        s.setNonNumberText(field(qPrintable(name)), text);
        // A second field with a bad text, on the last page. The refusal has to name the row's
        // field, which comes earlier in page order.
        s.setNonNumberText(field("speThrStartCurr"), QStringLiteral("0.5"));
        const QString message = QStringLiteral("The profile was not saved: \"%1\" holds \"%2\", "
                                               "which is not a whole number")
                                    .arg(FieldTitle(field(qPrintable(name))), text);
        // RefuseSave gives the reason without throwing, along with the field it concerns; the two
        // calls below must throw the same message.
        const std::optional<SaveRefusal> refusal = RefuseSave(s);
        QVERIFY(refusal);
        QCOMPARE(refusal->field, field(qPrintable(name)));
        QCOMPARE(refusal->message, message);
        // Each lambda has a type of its own, so both are wrapped in std::function to go into one
        // list. NewProfileContent must refuse too, though it is given no file to write.
        for (const auto &save : {std::function<void()>([&] { SaveSettings(file, s); }),
                                 std::function<void()>([&] { NewProfileContent(s, {}); })}) {
            try {
                save();
                QFAIL("the save reported success");
            } catch (const EConvertError &e) {
                QCOMPARE(e.message(), message);
            }
        }
        QCOMPARE(read(file), old);
        // A number stored again is saved.
        s.set(field(qPrintable(name)), 5);
        // Both fields need a number again, or RefuseSave would go on to name the one left over.
        s.set(field("speThrStartCurr"), 5);
        QVERIFY(!RefuseSave(s));
        SaveSettings(file, s);
    }

    void failedSaveKeepsTheOldProfile() {
        // The profile of a bike, saved earlier.
        const QString file = path(QStringLiteral("bike.el"));
        // Saves the defaults without a limit first, so that there is an old profile to lose.
        SaveSettings(file, s);
        const QByteArray old = read(file);

        s.set(field("speBasCurrLim"), 30);
        // The limit lives inside the try block, so it is lifted before the handler and the checks
        // below run. The new content passes 256 bytes: the [Pedal Assist] header ends at byte 252
        // and PT=0 with its line end reaches 258.
        try {
#ifdef Q_OS_UNIX
            // The disk fills up halfway through the new content.
            const FileSizeLimit full(256);
#else
            QSKIP("needs a file size limit");
#endif
            SaveSettings(file, s);
            QFAIL("the save reported success");
        } catch (const EIniFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + file);
        }
        QCOMPARE(read(file), old);
        // The wider pattern would also show a temporary file left beside the profile.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("bike*")}, QDir::Files),
                 QStringList{QStringLiteral("bike.el")});
    }

    void saveIntoMissingFolderCreatesNothing() {
        // A plain file stands where the path needs a folder, so the folder can be neither found
        // nor made.
        write(QStringLiteral("plain"), "x");
        const QString file = path(QStringLiteral("plain/a.el"));
        QVERIFY_THROWS_EXCEPTION(EIniFileError, SaveSettings(file, s));
        QCOMPARE(read(path(QStringLiteral("plain"))), QByteArray("x"));
    }

    // Whatever the fields hold, a saved profile loads as the same values.
    void saveThenLoadGivesTheSameValues_data() {
        QTest::addColumn<int>("seed");
        for (int seed : {0, 1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void saveThenLoadGivesTheSameValues() {
        QFETCH(int, seed);
        for (const FieldInfo &f : Catalogue) {
            // The modulo keeps each value between minimum and maximum while index and seed spread
            // them. For a field from 0 to 255 at index 3 with seed 2 this gives (21 + 26) % 256 =
            // 47.
            const int span = f.maximum - f.minimum + 1;
            s.set(f.id, f.minimum + (int(Index(f.id)) * 7 + seed * 13) % span);
        }
        // Comes after the loop, so the low battery ends up with a plain number text, "18" to "21"
        // depending on the seed.
        s.setLowBattery(QString::number(18 + seed));
        const QString file = path(QStringLiteral("values.el"));
        SaveSettings(file, s);
        // A fresh object, so that equal values can come from the file alone.
        Settings loaded;
        // The returned set holds the fields that took a default; an empty one shows that every key
        // was found and readable.
        QCOMPARE(LoadSettings(file, loaded).count(), std::size_t(0));
        QVERIFY(loaded.sameValues(s));
    }

    void defaultedFieldsAreReported() {
        const FieldSet defaulted =
            LoadSettings(write(QStringLiteral("partial.el"), "[Basic]\r\nLC=40\r\nWD=abc\r\n"), s);
        // 42 keys less LC, the one with a readable value. WD is in the file, but abc is no number,
        // so it counts as defaulted just like a missing key.
        QCOMPARE(defaulted.count(), std::size_t(41));
        QVERIFY(!defaulted.test(Index(FieldId::BasCurrLim)));
        QVERIFY(defaulted.test(Index(FieldId::BasWheelDiam)));
    }

    // The profile that the build places beside the program.
    void shippedDefaultProfile() {
        // The path comes from a macro that the build defines.
        const QString shipped = QStringLiteral(QUORVEL_DEFAULT_PROFILE);
        // Reads the stored texts directly, past the load, so that each can be set against what its
        // field holds afterwards.
        const TIniFile ini(shipped);
        disturbFields();
        LoadSettings(shipped, s);
        for (const KeyRow &row : Keys) {
            const QString stored =
                ini.ReadString(QLatin1String(row.section), QLatin1String(row.key));
            const FieldId id = field(row.field);
            // A fixed list stores the item's position, other fields the text they show. A number
            // outside its range would be moved and so differ from the stored text; a stored -1
            // would compare equal, which is why it is tested for on its own below.
            const QString actual =
                Info(id).kind == FieldKind::FixedList ? QString::number(s.number(id)) : s.text(id);
            // Every value is within its field's range and names an item.
            if (actual != stored || actual == QLatin1String("-1"))
                QFAIL(qPrintable(QStringLiteral("%1=%2 shows as %3").arg(row.key, stored, actual)));
        }
        // The load accepts a low battery that no item holds, so the loop above would not notice
        // one.
        QVERIFY(ItemsOf(ItemSet::LowBatteryAll).contains(s.lowBattery()));

        // It is in the very form a save writes.
        const QString copy = path(QStringLiteral("copy.el"));
        // Saves into a new file: one that existed would keep its own layout, and the comparison
        // would say nothing about the form.
        SaveSettings(copy, s);
        QCOMPARE(read(copy), read(shipped));
    }
};

// The tests need no window, so this main creates an application object without a GUI.
QTEST_GUILESS_MAIN(tst_Profiles)
#include "tst_Profiles.moc"
