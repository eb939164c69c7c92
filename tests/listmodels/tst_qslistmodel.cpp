// The keyed list model: its editing operations, their notifications and the uuid index, each step
// watched by a fatal model tester.

#include "QSListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// Runs scripted edits on a QSListModel and compares the rows, signals, roles and uuid look-ups
// with the expected ones. The tables hold each edit as a Step_t, which Apply turns into a model
// call, while SignalLog writes down what the model sends. CheckIndexAgainstScan then compares
// indexOf with a plain walk over the rows for the uuids that UsedUuids gathered. One table test
// makes this check after each step, the other only after the last, because a look-up changes the
// state of the index. The remaining tests call the model directly for reads, field searches and
// role names.
const QString s_uuid = QStringLiteral("modelUuid");

// The arguments are positional and their meaning depends on the operation; Apply is the place that
// defines both.
struct Step_t
{
    QString op;
    QVariantList args;
};
using Steps_t = QList<Step_t>;

// The three keys sort as frequency, modelUuid, name, so a model that starts with such a row gives
// them the roles 256, 257 and 258 that the expected logs name.
QVariantMap Row(const QString &uuid, const QString &name = QString())
{
    return {{s_uuid, uuid}, {QStringLiteral("name"), name.isEmpty() ? uuid : name}, {QStringLiteral("frequency"), 1}};
}

/// The rows by their uuid, "-" for a row without one.
QStringList Uuids(const QSListModel &model)
{
    QStringList uuids;
    for (int i = 0; i < model.count(); ++i)
    {
        // Tests for the key and not for an empty text, so a row with an empty uuid stays distinct
        // from one that has none.
        const QVariantMap row = model.get(i);
        uuids.append(row.contains(s_uuid) ? row.value(s_uuid).toString() : QStringLiteral("-"));
    }
    return uuids;
}

QStringList RoleList(const QSListModel &model)
{
    // Relies on the roles being numbered from Qt::UserRole without gaps; a gap would show as an
    // empty name and cut off the last role.
    QStringList roles;
    for (int role = Qt::UserRole; role < Qt::UserRole + model.roleNames().size(); ++role)
        roles.append(model.getRoleName(role));
    return roles;
}

/// Records the notifications in the order the model sends them.
class SignalLog : public QObject
{
public:
    // Create it after the initial rows are in, or their signals land in the log. The log is the
    // context object of each connection, so these end when it is destroyed.
    explicit SignalLog(QSListModel &model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            lines << QStringLiteral("ins %1 %2").arg(first).arg(last);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            lines << QStringLiteral("rem %1 %2").arg(first).arg(last);
        });
        // The destination is Qt's: the row, numbered as before the move, in front of which the
        // block is placed. It is thus not the target index passed to move().
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int dest) {
                    lines << QStringLiteral("mov %1 %2 %3").arg(first).arg(last).arg(dest);
                });
        connect(
            &model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // The roles stay in the order sent, so a changed order fails a test; an empty list
                // is logged as [].
                QStringList names;
                for (int role : roles)
                    names << QString::number(role);
                lines
                    << QStringLiteral("chg %1 %2 [%3]").arg(topLeft.row()).arg(bottomRight.row()).arg(names.join(','));
            });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { lines << QStringLiteral("reset"); });
        connect(&model, &QSListModel::countChanged, this, [this] { lines << QStringLiteral("count"); });
    }
    QStringList lines;
};

void Apply(QSListModel &model, const Step_t &step)
{
    // The arguments are read by index without a check of their number, so a step must supply all
    // that its operation takes. An unknown operation fails the test but returns only from here, so
    // the caller has to look for the failure.
    const QVariantList &a = step.args;
    if (step.op == "append")
        model.append(a.at(0).toMap());
    else if (step.op == "insert")
        model.insert(a.at(0).toInt(), a.at(1).toMap());
    else if (step.op == "insertRows")
        model.insert(a.at(0).toInt(), a.at(1).toList());
    else if (step.op == "set")
        model.set(a.at(0).toInt(), a.at(1).toMap());
    else if (step.op == "setProperties")
        model.setProperties(a.at(0).toInt(), a.at(1).toMap());
    else if (step.op == "setProperty")
        model.setProperty(a.at(0).toInt(), a.at(1).toString(), a.at(2));
    else if (step.op == "remove")
        model.remove(a.at(0).toInt(), a.at(1).toInt());
    else if (step.op == "move")
        model.move(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt());
    else if (step.op == "clear")
        model.clear();
    else if (step.op == "setStorage")
        model.setStorage(a.at(0).toList());
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step.op));
}

/// The uuid index answers exactly as a scan of the rows would, for every uuid the test has used.
void CheckIndexAgainstScan(const QSListModel &model, const QStringList &uuids)
{
    for (const QString &uuid : uuids)
    {
        // Stays -1 when no row has the uuid. The scan stops at the first match, and rows without
        // the key do not count as an empty uuid.
        int expected = -1;
        for (int i = 0; i < model.count() && expected < 0; ++i)
        {
            const QVariantMap row = model.get(i);
            if (row.contains(s_uuid) && row.value(s_uuid).toString() == uuid)
                expected = i;
        }
        // On a mismatch this leaves only the helper, so callers that go on have to ask whether the
        // test has failed.
        QCOMPARE(model.indexOf(s_uuid, uuid), expected);
    }
}

QStringList UsedUuids(const QVariantList &initial, const Steps_t &steps)
{
    // The empty uuid and x are looked up in every case, even when no row uses them, which covers
    // misses.
    QStringList uuids{QStringLiteral(""), QStringLiteral("x")};
    // A std::function, since the lambda calls itself for nested lists such as the rows given to
    // insertRows. Uuids of refused rows are collected as well, so the check also shows that these
    // did not enter the index.
    std::function<void(const QVariant &)> collect = [&](const QVariant &value) {
        if (value.metaType() == QMetaType::fromType<QVariantMap>())
        {
            const QVariantMap map = value.toMap();
            if (map.contains(s_uuid))
                uuids << map.value(s_uuid).toString();
        }
        else if (value.metaType() == QMetaType::fromType<QVariantList>())
        {
            for (const QVariant &item : value.toList())
                collect(item);
        }
    };
    collect(initial);
    for (const auto &step : steps)
        collect(step.args);
    return uuids;
}
} // namespace

// Lets the steps travel through the QVariant-based test table. It has to stand outside the unnamed
// namespace, because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Steps_t)

class TestQSListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editingKeepsRowsIndexAndNotifications_data();
    void editingKeepsRowsIndexAndNotifications();
    void uuidIndexHoldsEachUuidOnceWithoutLookUps_data();
    void uuidIndexHoldsEachUuidOnceWithoutLookUps();
    void readingAnEmptyOrUnknownPartGivesNeutralAnswers();
    void indexOfOtherFieldsUsesVariantEquality();
    void nonAsciiRoleNamesRoundTrip();
};

void TestQSListModel::editingKeepsRowsIndexAndNotifications_data()
{
    QTest::addColumn<QVariantList>("initial");
    QTest::addColumn<Steps_t>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("roles");

    const QVariantMap a = Row("a"), b = Row("b"), c = Row("c"), d = Row("d"), e = Row("e");
    const QVariantMap x = Row("x"), z = Row("z");
    // A QVariantMap is ordered by key, so these are the role names in role order, from 256 on.
    const QStringList std{"frequency", "modelUuid", "name"};
    const QVariantList abcde{a, b, c, d, e};
    const QVariantList abcd{a, b, c, d};
    auto step = [](const char *op, QVariantList args = {}) { return Step_t{QString::fromLatin1(op), args}; };

    // The map is written as name, frequency, uuid, yet the roles follow the sorted keys.
    QTest::newRow("first row sets the roles in key order")
        << QVariantList{} << Steps_t{step("append", {QVariantMap{{"name", "n"}, {"frequency", 5}, {s_uuid, "u"}}})}
        << QStringList{"u"} << QStringList{"ins 0 0", "count"} << std;
    // The second append leaves no trace in the log: a refused row sends neither an insert nor a
    // count.
    QTest::newRow("append of a present uuid is refused")
        << QVariantList{} << Steps_t{step("append", {a}), step("append", {Row("a", "other")})} << QStringList{"a"}
        << QStringList{"ins 0 0", "count"} << std;
    QTest::newRow("number and text uuid are the same")
        << QVariantList{}
        << Steps_t{step("append", {QVariantMap{{s_uuid, 5}}}), step("append", {QVariantMap{{s_uuid, "5"}}})}
        << QStringList{"5"} << QStringList{"ins 0 0", "count"} << QStringList{"modelUuid"};
    QTest::newRow("rows without uuid are never refused")
        << QVariantList{}
        << Steps_t{step("append", {QVariantMap{{"name", "x"}}}), step("append", {QVariantMap{{"name", "x"}}})}
        << QStringList{"-", "-"} << QStringList{"ins 0 0", "count", "ins 1 1", "count"} << QStringList{"name"};
    // Row a moves from 0 to 1, and the look-up after the step must already give 1.
    QTest::newRow("insert in front shifts the index")
        << QVariantList{a} << Steps_t{step("insert", {0, b})} << QStringList{"b", "a"}
        << QStringList{"ins 0 0", "count"} << std;
    // The present uuid is taken out before the insert is announced, so x and z go in as one block,
    // rows 1 to 2.
    QTest::newRow("insert of several drops a present uuid")
        << QVariantList{a, b} << Steps_t{step("insertRows", {1, QVariantList{x, Row("a", "y"), z}})}
        << QStringList{"a", "x", "z", "b"} << QStringList{"ins 1 2", "count"} << std;
    // When no row is left to insert, there must be no signal at all, not one for an empty range.
    QTest::newRow("insert of several present uuids changes nothing")
        << QVariantList{a, b} << Steps_t{step("insertRows", {0, QVariantList{Row("a", "1"), Row("b", "2")}})}
        << QStringList{"a", "b"} << QStringList{} << std;
    QTest::newRow("insert of several repeats keeps the first")
        << QVariantList{a} << Steps_t{step("insertRows", {0, QVariantList{x, Row("x", "again")}})}
        << QStringList{"x", "a"} << QStringList{"ins 0 0", "count"} << std;
    // The text becomes a row without fields: it counts as a row but has no uuid.
    QTest::newRow("insert of one item that is not a map")
        << QVariantList{a} << Steps_t{step("insertRows", {1, QVariantList{QStringLiteral("text")}})}
        << QStringList{"a", "-"} << QStringList{"ins 1 1", "count"} << std;
    // With one row, 1 is the highest index an insert may use; 2, 5 and -1 are refused.
    QTest::newRow("inserts outside the rows change nothing")
        << QVariantList{a}
        << Steps_t{step("insert", {2, b}), step("insert", {-1, b}), step("insertRows", {2, QVariantList{x, z}}),
                   step("insertRows", {-1, QVariantList{x, z}}), step("insertRows", {5, QVariantList{x}})}
        << QStringList{"a"} << QStringList{} << std;
    // The first step raises the count to 2, so index 3 is beyond it and not an append.
    QTest::newRow("set at count appends, beyond it nothing")
        << QVariantList{a} << Steps_t{step("set", {1, b}), step("set", {3, c}), step("set", {-1, c})}
        << QStringList{"a", "b"} << QStringList{"ins 1 1", "count"} << std;
    // The signal is still sent when nothing differs. By Qt's convention an empty role list means
    // that all roles may have changed.
    QTest::newRow("set of the own map lists no role")
        << QVariantList{a} << Steps_t{step("set", {0, a})} << QStringList{"a"} << QStringList{"chg 0 0 []"} << std;
    QTest::newRow("set of another row's uuid is refused")
        << QVariantList{a, b} << Steps_t{step("set", {0, QVariantMap{{s_uuid, "b"}}})} << QStringList{"a", "b"}
        << QStringList{} << std;
    // Only 257 is listed because the name is still "a". Afterwards a look-up of a has to give -1
    // and one of n has to give 0.
    QTest::newRow("set of a new uuid moves the index entry")
        << QVariantList{a, b} << Steps_t{step("set", {0, QVariantMap{{s_uuid, "n"}, {"name", "a"}}})}
        << QStringList{"n", "b"} << QStringList{"chg 0 0 [257]"} << std;
    // The new key gets the next free role, 259, and is listed before name, 258, as extra sorts
    // first. The uuid is not in the map and stays.
    QTest::newRow("set of a new key adds a role")
        << QVariantList{a} << Steps_t{step("set", {0, QVariantMap{{"extra", 1}, {"name", "q"}}})} << QStringList{"a"}
        << QStringList{"chg 0 0 [259,258]"} << QStringList{"frequency", "modelUuid", "name", "extra"};
    QTest::newRow("setProperties with another uuid writes nothing")
        << QVariantList{a, b} << Steps_t{step("setProperties", {0, QVariantMap{{s_uuid, "b"}, {"name", "x"}}})}
        << QStringList{"a", "b"} << QStringList{} << std;
    // The own uuid is accepted but not reported as changed, so 257 is absent.
    QTest::newRow("setProperties with the own uuid lists the other keys")
        << QVariantList{a} << Steps_t{step("setProperties", {0, QVariantMap{{s_uuid, "a"}, {"name", "x"}}})}
        << QStringList{"a"} << QStringList{"chg 0 0 [258]"} << std;
    // Unlike set, setProperties reports a given key even when its value is the same.
    QTest::newRow("setProperties lists unchanged keys and empty maps")
        << QVariantList{a}
        << Steps_t{step("setProperties", {0, QVariantMap{{"name", "a"}}}), step("setProperties", {0, QVariantMap{}})}
        << QStringList{"a"} << QStringList{"chg 0 0 [258]", "chg 0 0 []"} << std;
    // Index 1 equals the count here; set would append at that place, setProperties does not.
    QTest::newRow("setProperties at count does nothing")
        << QVariantList{a}
        << Steps_t{step("setProperties", {1, QVariantMap{{"name", "x"}}}), step("setProperty", {-1, "name", "x"})}
        << QStringList{"a"} << QStringList{} << std;
    QTest::newRow("setProperty of a new key gives the next role")
        << QVariantList{a} << Steps_t{step("setProperty", {0, "extra", 7})} << QStringList{"a"}
        << QStringList{"chg 0 0 [259]"} << QStringList{"frequency", "modelUuid", "name", "extra"};
    // The last step starts at a valid row, but 3 + 2 = 5 runs past the 4 rows.
    QTest::newRow("remove refuses bad ranges")
        << abcd
        << Steps_t{step("remove", {0, 0}), step("remove", {0, -3}), step("remove", {-1, 2}), step("remove", {3, 2})}
        << QStringList{"a", "b", "c", "d"} << QStringList{} << std;
    QTest::newRow("remove of a block") << abcd << Steps_t{step("remove", {1, 2})} << QStringList{"a", "d"}
                                       << QStringList{"rem 1 2", "count"} << std;
    // Row a ends at index 3, but the signal says 4: Qt counts the destination before the move, so
    // it lies behind d.
    QTest::newRow("move forward") << abcde << Steps_t{step("move", {0, 3, 1})} << QStringList{"b", "c", "d", "a", "e"}
                                  << QStringList{"mov 0 0 4"} << std;
    // d and e go to index 1, yet the log shows b and c, rows 1 to 2, moving in front of 5. Both
    // describe the same new order, and a move back is announced as the rows in between going
    // forward.
    QTest::newRow("move back") << abcde << Steps_t{step("move", {3, 1, 2})} << QStringList{"a", "d", "e", "b", "c"}
                               << QStringList{"mov 1 2 5"} << std;
    QTest::newRow("move to the front") << abcde << Steps_t{step("move", {4, 0, 1})}
                                       << QStringList{"e", "a", "b", "c", "d"} << QStringList{"mov 0 3 5"} << std;
    // The first and last steps would need a sixth row: 4 + 2 and 3 + 3 both exceed 5. The others
    // move nothing, by equal indices or a count of 0.
    QTest::newRow("moves out of range or empty change nothing")
        << abcde
        << Steps_t{step("move", {0, 4, 2}), step("move", {2, 2, 1}), step("move", {1, 3, 0}), step("move", {3, 1, 3})}
        << QStringList{"a", "b", "c", "d", "e"} << QStringList{} << std;
    QTest::newRow("clear of an empty model emits nothing")
        << QVariantList{} << Steps_t{step("clear")} << QStringList{} << QStringList{} << QStringList{};
    // Clearing is sent as a removal, not a reset. The uuid a is free again, while the appended key
    // "other" gets no role, since the old roles still stand.
    QTest::newRow("clear keeps the roles")
        << QVariantList{a, b} << Steps_t{step("clear"), step("append", {QVariantMap{{"other", 1}, {s_uuid, "a"}}})}
        << QStringList{"a"} << QStringList{"rem 0 1", "count", "ins 0 0", "count"} << std;
    // The explicit QVariant keeps the rows together as one argument; Apply reads the whole list
    // from the first one. The count goes from 1 to 2, as the repeated a is dropped.
    QTest::newRow("setStorage drops repeats and tells a new count")
        << QVariantList{c} << Steps_t{step("setStorage", {QVariant(QVariantList{a, b, Row("a", "again")})})}
        << QStringList{"a", "b"} << QStringList{"reset", "count"} << std;
    // Two rows replace two rows, so countChanged is not sent.
    QTest::newRow("setStorage with the same count only resets")
        << QVariantList{a, b} << Steps_t{step("setStorage", {QVariant(QVariantList{c, d})})} << QStringList{"c", "d"}
        << QStringList{"reset"} << std;
}

void TestQSListModel::editingKeepsRowsIndexAndNotifications()
{
    QFETCH(QVariantList, initial);
    QFETCH(Steps_t, steps);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, log);
    QFETCH(QStringList, roles);

    QSListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const QVariant &row : initial)
        model.append(row.toMap());
    const QStringList uuids = UsedUuids(initial, steps);
    SignalLog signalLog(model);
    for (const Step_t &step : steps)
    {
        Apply(model, step);
        CheckIndexAgainstScan(model, uuids);
        // Stops at the first failing step, since the helpers' failures do not end this function
        // and later steps would only add follow-on errors.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(Uuids(model), rows);
    QCOMPARE(signalLog.lines, log);
    QCOMPARE(RoleList(model), roles);
    // Checks the way back from name to number, so both directions of the role table have to agree.
    for (int i = 0; i < roles.size(); ++i)
        QCOMPARE(model.getRole(roles.at(i)), Qt::UserRole + i);
}

void TestQSListModel::uuidIndexHoldsEachUuidOnceWithoutLookUps_data()
{
    QTest::addColumn<QVariantList>("initial");
    QTest::addColumn<Steps_t>("steps");
    QTest::addColumn<QStringList>("rows");

    const QVariantMap a = Row("a"), b = Row("b"), c = Row("c");
    const QVariantList ab{a, b};
    auto step = [](const char *op, QVariantList args = {}) { return Step_t{QString::fromLatin1(op), args}; };

    // The second a must be refused although nothing has looked up a uuid since the rows came in as
    // a block.
    QTest::newRow("append after several inserted")
        << QVariantList{} << Steps_t{step("insertRows", {0, ab}), step("append", {Row("a", "again")})}
        << QStringList{"a", "b"};
    QTest::newRow("insert of one after several inserted")
        << QVariantList{} << Steps_t{step("insertRows", {0, ab}), step("insert", {1, Row("b", "again")})}
        << QStringList{"a", "b"};
    // Index 2 is the count, so set takes its appending path, which has to refuse a present uuid as
    // well.
    QTest::newRow("set at count after several inserted")
        << QVariantList{} << Steps_t{step("insertRows", {0, ab}), step("set", {2, Row("a", "again")})}
        << QStringList{"a", "b"};
    QTest::newRow("several after several inserted")
        << QVariantList{} << Steps_t{step("insertRows", {0, ab}), step("insertRows", {2, QVariantList{c, a}})}
        << QStringList{"a", "b", "c"};
    QTest::newRow("set of a kept uuid on another row")
        << QVariantList{} << Steps_t{step("insertRows", {0, ab}), step("set", {1, QVariantMap{{s_uuid, "a"}}})}
        << QStringList{"a", "b"};
    // The block pushes c from 0 to 2, and the shifted row still has to be known to the append.
    QTest::newRow("several inserted in front of a row, then that row again")
        << QVariantList{c} << Steps_t{step("insertRows", {0, ab}), step("append", {Row("c", "again")})}
        << QStringList{"a", "b", "c"};
    // The rows go from c a b to a b when c is removed. The repeated b is then refused, but c may
    // come back because its removal freed the uuid.
    QTest::newRow("several inserted, one removed, then the other again")
        << QVariantList{c}
        << Steps_t{step("insertRows", {1, ab}), step("remove", {0, 1}), step("insert", {0, Row("b", "again")}),
                   step("append", {Row("c", "back")})}
        << QStringList{"a", "b", "c"};
}

/// No look-up runs between the steps: a look-up refreshes the index and would hide an uuid that
/// the index lacks.
void TestQSListModel::uuidIndexHoldsEachUuidOnceWithoutLookUps()
{
    QFETCH(QVariantList, initial);
    QFETCH(Steps_t, steps);
    QFETCH(QStringList, rows);

    QSListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const QVariant &row : initial)
        model.append(row.toMap());
    for (const Step_t &step : steps)
        Apply(model, step);
    QCOMPARE(Uuids(model), rows);
    // The only look-ups of this test, made after the rows have been compared.
    CheckIndexAgainstScan(model, UsedUuids(initial, steps));
}

void TestQSListModel::readingAnEmptyOrUnknownPartGivesNeutralAnswers()
{
    // Makes the protected createIndex callable. It does not check bounds, so it can build an index
    // behind the last row, which index() would turn into an invalid one.
    struct OpenModel : QSListModel
    {
        using QSListModel::createIndex;
    } model;
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.get(0), QVariantMap());
    QCOMPARE(model.indexOf(s_uuid, "x"), -1);
    QCOMPARE(model.getRole("name"), -1);
    // 256 is Qt::UserRole, the first role that a model hands out, but without rows none exists
    // yet.
    QCOMPARE(model.getRoleName(256), QString());
    QCOMPARE(model.getModelUuidKey(), s_uuid);
    QCOMPARE(QSListModel(QStringLiteral("id"), nullptr).getModelUuidKey(), QStringLiteral("id"));

    model.append(Row("a"));
    // Gives extra the role 259 for the whole model; row b, appended next, has no value for it.
    model.setProperty(0, "extra", 1);
    model.append(Row("b"));
    QCOMPARE(model.data(model.index(0), 258), QVariant("a"));
    QCOMPARE(model.data(model.index(1), 259), QVariant()); // b lacks "extra"
    QCOMPARE(model.data(model.index(0), 300), QVariant());
    QCOMPARE(model.data(model.index(-1), 258), QVariant());
    QCOMPARE(model.data(model.createIndex(2, 0), 258), QVariant());
    // Rows have no children: a valid parent must report 0, not the number of rows.
    QCOMPARE(model.rowCount(model.index(0)), 0);
    QCOMPARE(model.get(2), QVariantMap());
    QCOMPARE(model.storage().size(), 2);
}

void TestQSListModel::indexOfOtherFieldsUsesVariantEquality()
{
    QSListModel model;
    model.append(QVariantMap{{s_uuid, "a"}, {"name", "n"}});
    model.append(QVariantMap{{s_uuid, "b"}, {"frequency", 1}});
    // Qt 6 compares the text "1" and the number 1 as equal.
    QCOMPARE(model.indexOf("frequency", QStringLiteral("1")), 1);
    QCOMPARE(model.indexOf("frequency", 1), 1);
    // A row that lacks the field never matches, not even an invalid value.
    QCOMPARE(model.indexOf("name", QVariant()), -1);
    // The first row has no frequency, and reading it would give an invalid value equal to the one
    // searched for; the presence of the field has to be tested first.
    QCOMPARE(model.indexOf("frequency", QVariant()), -1);
    QCOMPARE(model.indexOf(s_uuid, QStringLiteral("b")), 1);
    // Field names are case-sensitive, so this spelling is an unknown field and not the uuid.
    QCOMPARE(model.indexOf("ModelUuid", QStringLiteral("b")), -1);
}

void TestQSListModel::nonAsciiRoleNamesRoundTrip()
{
    QSListModel model;
    // Written with escapes, so the test does not depend on the encoding of the source file.
    const QString key = QStringLiteral("gr\u00f6\u00dfe");
    model.append(QVariantMap{{s_uuid, "a"}, {key, 3}});
    // Role names are stored as bytes, so the name must be encoded and decoded alike: the two
    // letters outside ASCII take two bytes each in UTF-8.
    QCOMPARE(model.getRoleName(model.getRole(key)), key);
    QCOMPARE(model.data(model.index(0), model.getRole(key)), QVariant(3));
    QCOMPARE(model.roleNames().value(model.getRole(key)), key.toUtf8());
}

QTEST_GUILESS_MAIN(TestQSListModel)
#include "tst_qslistmodel.moc"
