/*
 * Exercises a map-backed attribute leaf: how it is built from defaults or from a saved map, how a
 * written value is converted and then limited, and how a requested value stays pending until it is
 * confirmed, contradicted or timed out. Data-driven tests take their rows from the slot of the
 * same name ending in _data. Leaves are built afresh inside the tests, so what tests share is the
 * static request timeout and the captured log, and both are reset around each test. Timer tests
 * need a running event loop, which QTRY_COMPARE and qWait provide.
 */
#include "LogCapture.h"
#include "MapAttributeItem.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using K7V::AttributeItem;
using K7V::MapAttributeItem;
using SubItem = MapAttributeItem::Item::SubItem;
using AttributeType = MapAttributeItem::Item::AttributeType;
using TestSupport::LogCapture;

namespace
{
// Lists the types that SameValue may compare by value. Bool and the char types are left out, so a
// bool true does not match an int 1 there.
bool IsNumber(const QVariant &value)
{
    switch (value.typeId())
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Numbers are compared by value: the stored type may be int, qlonglong or double.
bool SameValue(const QVariant &actual, const QVariant &expected)
{
    // Nulls are settled first: two nulls match whatever their types, and a null never matches a
    // value. Without this a typed null, which reads as 0, could pass for a real 0.
    if (expected.isNull() || actual.isNull())
        return expected.isNull() == actual.isNull();
    if (IsNumber(expected) && IsNumber(actual))
    {
        // The tolerance grows with the expected value but never drops below 1e-9: an expected 608
        // allows a difference of about 6e-7, while an expected 0 still allows 1e-9. That absorbs
        // the rounding left by stepping in doubles, such as multiples of 0.025. A NaN matches
        // nothing.
        const double a = actual.toDouble();
        const double e = expected.toDouble();
        return a == e || std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e));
    }
    // Outside numbers the type must match too, because QVariant equality can convert between types
    // before comparing.
    return actual == expected && actual.typeId() == expected.typeId();
}

// QDebug prints a variant with its type name as well as its value, so a failed check shows an int
// apart from a double. The temporary QDebug ends with its statement, and its text is complete in
// the string before the return.
QString Describe(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

// A "config" leaf with the given limits; a null limit is left unset.
std::unique_ptr<MapAttributeItem> ConfigLeaf(AttributeItem::ValueType_e valueType, const QVariant &min = {},
                                             const QVariant &step = {}, const QVariant &max = {},
                                             const QVariant &lengthMax = {})
{
    // The leaf starts with a null value. It has to be of the config kind, because SetSubItemValue
    // refuses a sub-item the leaf does not have and the other kinds start without limits. A null
    // limit has no type yet, so each limit is stored with the type the caller passed, for example
    // a text "5" as text.
    auto leaf = std::make_unique<MapAttributeItem>("gain", AttributeType::sConfig, valueType);
    leaf->SetSubItemValue(SubItem::sValueMin, min);
    leaf->SetSubItemValue(SubItem::sValueStep, step);
    leaf->SetSubItemValue(SubItem::sValueMax, max);
    leaf->SetSubItemValue(SubItem::sLengthMax, lengthMax);
    return leaf;
}

// Restores the request timeout that a test shortened.
struct TimeoutScope
{
    // The timeout is static and so applies to leaves in general. Tests open this scope before they
    // make a request, so that the request runs with the short time.
    explicit TimeoutScope(int nMs) { MapAttributeItem::SetRequestTimeoutMs(nMs); }
    // Puts back the default, not the value found on entry, so an inner scope would also end the
    // effect of an outer one.
    ~TimeoutScope() { MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs); }
};
} // namespace

// Being a macro, a failed check returns from the test method itself and reports the line of the
// call; inside a helper function the test would carry on. It can therefore be used only in
// functions returning void.
#define COMPARE_VALUE(actual, expected)                                                                                \
    QVERIFY2(SameValue((actual), (expected)),                                                                          \
             qPrintable(QStringLiteral("got %1, expected %2").arg(Describe(actual), Describe(expected))))

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data slots, which it
// calls around them. A test with a _data slot runs once for each row, and QFETCH picks up the
// columns by name and type, so a column and its QFETCH must be changed together.
class MapAttributeItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and again before each data row, so captured messages never carry over
    // from one row to the next.
    void init() { LogCapture::Install(); }
    // Runs after each test or row, even one that failed halfway. It resets the timeout as well,
    // which covers a test that changes it without a TimeoutScope.
    void cleanup()
    {
        LogCapture::Remove();
        MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs);
    }

    // The expected side is written out as literals because these texts are the keys of saved maps.
    // Renaming one would leave older saved maps with keys the leaf no longer recognises, so a
    // failure here means a change of the stored format and not just of a name.
    void fixedTextsAreTheSystemsKeys()
    {
        QCOMPARE(MapAttributeItem::Item::sId, QStringLiteral("id"));
        QCOMPARE(SubItem::sValue, QStringLiteral("value"));
        QCOMPARE(SubItem::sAttributeType, QStringLiteral("attributeType"));
        QCOMPARE(SubItem::sValueType, QStringLiteral("valueType"));
        QCOMPARE(SubItem::sRequestedValue, QStringLiteral("requestedValue"));
        QCOMPARE(SubItem::sFailedRequestValue, QStringLiteral("failedRequestValue"));
        QCOMPARE(SubItem::sLengthMax, QStringLiteral("lengthMax"));
        QCOMPARE(SubItem::sValueMax, QStringLiteral("valueMax"));
        QCOMPARE(SubItem::sValueMin, QStringLiteral("valueMin"));
        QCOMPARE(SubItem::sValueStep, QStringLiteral("valueStep"));
        QCOMPARE(AttributeType::sConfig, QStringLiteral("config"));
        QCOMPARE(AttributeType::sProperty, QStringLiteral("property"));
        QCOMPARE(AttributeType::sStatus, QStringLiteral("status"));
        QCOMPARE(AttributeType::sCommand, QStringLiteral("command"));
        QCOMPARE(MapAttributeItem::s_nDefaultRequestTimeoutMs, 10000);
    }

    // ---- construction -------------------------------------------------------------------------

    void defaultSubItemsDependOnTheKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("keys");
        // The lists are in ascending order because QVariantMap::keys() returns sorted keys and the
        // lists are compared position by position. A new default sub-item has to be entered at its
        // sorted place.
        const QStringList base{"attributeType", "value", "valueType"};
        const QStringList config{"attributeType", "failedRequestValue", "lengthMax", "requestedValue", "value",
                                 "valueMax",      "valueMin",           "valueStep", "valueType"};
        QTest::newRow("config") << "config" << config;
        QTest::newRow("property") << "property" << base;
        QTest::newRow("status") << "status" << base;
        QTest::newRow("command") << "command" << base;
        // The kind is compared with case: "Config" is stored as given, but it gets the three base
        // sub-items and is not a config leaf.
        QTest::newRow("any other text is kept") << "Config" << base;
    }
    void defaultSubItemsDependOnTheKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, keys);
        // The default 1 goes in as an int and must come out as true, which shows that the
        // constructor converts by the value type for all kinds in the table.
        MapAttributeItem leaf("mute", kind, AttributeItem::Boolean, 1);
        QCOMPARE(leaf.GetSubItemMap().keys(), keys);
        QCOMPARE(leaf.GetType(), kind);
        QCOMPARE(leaf.GetValueType(), AttributeItem::Boolean);
        QCOMPARE(leaf.GetSubItemValue(SubItem::sValueType).typeId(), int(QMetaType::UInt));
        QCOMPARE(leaf.GetValue(), QVariant(true));
        QCOMPARE(leaf.GetItem(), QStringLiteral("mute"));
        QCOMPARE(leaf.Convert().toMap(), leaf.GetSubItemMap());
        QCOMPARE(leaf.IsTypeConfig(), kind == "config");
        QCOMPARE(leaf.IsTypeProperty(), kind == "property");
        QCOMPARE(leaf.IsTypeStatus(), kind == "status");
        QCOMPARE(leaf.IsTypeCommand(), kind == "command");
        // The six further sub-items of a config leaf exist but start null, meaning no limit, no
        // request and no failure. For the other kinds this loop finds nothing to check.
        for (const QString &key : keys)
        {
            if (key != SubItem::sAttributeType && key != SubItem::sValueType && key != SubItem::sValue)
                QVERIFY2(leaf.GetSubItemValue(key).isNull(), qPrintable(key));
        }
    }

    void defaultValueIsConvertedToTheValueType()
    {
        MapAttributeItem leaf("frequency", AttributeType::sStatus, AttributeItem::Real, "512.5");
        QCOMPARE(leaf.GetValue().typeId(), int(QMetaType::Double));
        QCOMPARE(leaf.GetValue().toDouble(), 512.5);
        MapAttributeItem empty("name", AttributeType::sProperty, AttributeItem::String);
        QVERIFY(empty.GetValue().isNull());
        // Without a default, the value is an invalid variant, not an empty text of the declared
        // String type.
        QVERIFY(!empty.GetValue().isValid());
    }

    void savedMapIsRestoredAsFound()
    {
        // The map mixes what a reader has to cope with: a value type given as the double 1.0, a
        // value whose type differs from the declared one, a limit, and a key the leaf does not
        // know.
        const QVariantMap saved{{"attributeType", "config"},
                                {"valueType", 1.0}, // JSON gives doubles
                                {"value", 5.0},
                                {"valueMax", 12},
                                {"extra", "kept"}};
        MapAttributeItem leaf("gain", saved);
        // The double 1.0 is read as value type 1, which is SignedInteger, and stored again as an
        // unsigned number. The value type is thus normalised on loading, while the value is not.
        QCOMPARE(leaf.GetValueType(), AttributeItem::SignedInteger);
        QCOMPARE(leaf.GetSubItemValue(SubItem::sValueType).typeId(), int(QMetaType::UInt));
        // The stored value is not converted until the next write.
        QCOMPARE(leaf.GetValue().typeId(), int(QMetaType::Double));
        QCOMPARE(leaf.GetValue().toDouble(), 5.0);
        QCOMPARE(leaf.GetSubItemValue("extra"), QVariant("kept"));
        QCOMPARE(leaf.GetSubItemValue(SubItem::sValueMax), QVariant(12));
        // Sub-items the saved map lacks keep their defaults.
        QVERIFY(leaf.Contains(SubItem::sValueStep));
        QVERIFY(leaf.GetSubItemValue(SubItem::sValueStep).isNull());
        // This write is the point where the declared type takes effect: the stored double 5.0
        // gives way to an int 7.
        leaf.SetValue(7);
        QCOMPARE(leaf.GetValue(), QVariant(7));
        QCOMPARE(leaf.GetValue().typeId(), int(QMetaType::Int));
    }

    void savedMapWithoutKindGivesAnEmptyLeaf_data()
    {
        // A missing key and a key holding null count as the same thing: without a kind the leaf
        // cannot be set up.
        QTest::addColumn<QVariantMap>("saved");
        QTest::newRow("no attributeType") << QVariantMap{{"valueType", 1}, {"value", 5}};
        QTest::newRow("null attributeType") << QVariantMap{{"attributeType", QVariant()}, {"value", 5}};
    }
    void savedMapWithoutKindGivesAnEmptyLeaf()
    {
        QFETCH(QVariantMap, saved);
        MapAttributeItem leaf("gain", saved);
        // The leaf keeps its name but has no sub-items at all, not even the value type and value
        // that were in the saved map.
        QCOMPARE(leaf.GetItem(), QStringLiteral("gain"));
        QVERIFY(leaf.GetSubItemMap().isEmpty());
        // The whole list is compared, so exactly one message may be logged. The inner quotation
        // marks belong to the captured text.
        QCOMPARE(LogCapture::RawTexts(),
                 QStringList{"\"[DBG] Cannot create attribute item of unknown attribute type - gain\""});
    }

    void savedMapWithUnreadableValueTypeIsAVariantLeaf_data()
    {
        QTest::addColumn<QVariant>("valueType");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("a map") << QVariant(QVariantMap{{"a", 1}});
    }
    void savedMapWithUnreadableValueTypeIsAVariantLeaf()
    {
        QFETCH(QVariant, valueType);
        QVariantMap saved{{"attributeType", "status"}, {"value", "x"}};
        // An invalid variant stands for the absent case, so the key is left out of the map
        // altogether instead of being stored as null.
        if (valueType.isValid())
            saved.insert("valueType", valueType);
        MapAttributeItem leaf("name", saved);
        // An absent or unreadable value type falls back to 0, which is Variant. The leaf then
        // keeps what it is given without turning it into another type. Unlike a missing kind, this
        // does not empty the leaf.
        QCOMPARE(leaf.GetValueType(), AttributeItem::Variant);
        QCOMPARE(leaf.GetSubItemValue(SubItem::sValueType), QVariant(0u));
    }

    void savedPendingRequestIsDropped()
    {
        const QVariantMap saved{{"attributeType", "config"},
                                {"valueType", 1u},
                                {"value", 3},
                                {"requestedValue", 8},
                                {"failedRequestValue", 6}};
        MapAttributeItem leaf("gain", saved);
        // A restored leaf starts idle. The pending 8 comes back as null while its key stays,
        // because a later request needs the sub-item to write to. The failed 6 is history rather
        // than an open request, and it survives.
        QVERIFY(leaf.GetSubItemValue(SubItem::sRequestedValue).isNull());
        QVERIFY(leaf.Contains(SubItem::sRequestedValue));
        QCOMPARE(leaf.GetSubItemValue(SubItem::sFailedRequestValue), QVariant(6));
        // Not left pending: a new request is accepted.
        QCOMPARE(leaf.SetRequestedValue(9), QVariant(9));
    }

    void savedNonFiniteRealIsNotStored()
    {
        // Value type 3 is Real. Although a saved value is otherwise taken over as found, a NaN is
        // replaced by null.
        const QVariantMap saved{
            {"attributeType", "status"}, {"valueType", 3u}, {"value", std::numeric_limits<double>::quiet_NaN()}};
        MapAttributeItem leaf("level", saved);
        QVERIFY(leaf.GetValue().isNull());
    }

    void addingAnExistingSubItemIsRefused()
    {
        MapAttributeItem leaf("gain", AttributeType::sConfig, AttributeItem::SignedInteger, 4);
        // AddSubItem never overwrites: it returns false, leaves the 4 in place and logs one
        // message. Changing a sub-item that exists is the job of SetSubItemValue.
        QVERIFY(!leaf.AddSubItem(SubItem::sValue, AttributeItem::SignedInteger, 9));
        QCOMPARE(leaf.GetValue(), QVariant(4));
        QCOMPARE(LogCapture::RawTexts(), QStringList{"\"[DBG] Cannot add sub-item: sub-item already exists - value\""});
    }

    void addedSubItemIsConvertedAndValueTypeStoredUnsigned()
    {
        MapAttributeItem leaf("gain", AttributeType::sStatus, AttributeItem::SignedInteger);
        // The type passed in converts the first value, so the int 12 is stored as the text "12".
        // Without a value, as with "spare" below, the key is created holding null, and that is
        // enough for later writes to be accepted.
        QVERIFY(leaf.AddSubItem("unit", AttributeItem::String, 12));
        QCOMPARE(leaf.GetSubItemValue("unit"), QVariant("12"));
        QVERIFY(leaf.AddSubItem("spare", AttributeItem::Real));
        QVERIFY(leaf.Contains("spare"));
        QVERIFY(leaf.GetSubItemValue("spare").isNull());

        // "valueType" is always stored as an unsigned number, whatever type is given.
        MapAttributeItem bare("x", QVariantMap{});
        // An empty saved map has no kind, which leaves the leaf without sub-items. That makes it
        // possible to add "valueType" by hand, since on an ordinary leaf it exists already and
        // would be refused.
        QVERIFY(bare.GetSubItemMap().isEmpty());
        // The text "3" becomes 3u although String was asked for, and GetValueType() reads it as
        // Real straight away.
        QVERIFY(bare.AddSubItem(SubItem::sValueType, AttributeItem::String, "3"));
        QCOMPARE(bare.GetSubItemValue(SubItem::sValueType), QVariant(3u));
        QCOMPARE(bare.GetValueType(), AttributeItem::Real);
    }

    // ---- conversion ---------------------------------------------------------------------------

    void conversionFollowsTheValueType_data()
    {
        QTest::addColumn<AttributeItem::ValueType_e>("valueType");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        // A Variant leaf passes a finite value through with its own type, so the qlonglong in the
        // next row is not narrowed to int.
        QTest::newRow("variant keeps a map")
            << AttributeItem::Variant << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", 1}});
        QTest::newRow("variant keeps a qlonglong")
            << AttributeItem::Variant << QVariant(qlonglong(7)) << QVariant(qlonglong(7));
        QTest::newRow("signed from text") << AttributeItem::SignedInteger << QVariant("-12") << QVariant(-12);
        // Text counts as convertible to a number even when it holds none, and then gives 0. A map
        // has no conversion to a number at all and gives null, as the next row shows. Callers can
        // tell a refused value from a zero by this.
        QTest::newRow("signed from non-number text is 0")
            << AttributeItem::SignedInteger << QVariant("abc") << QVariant(0);
        QTest::newRow("signed from a map is null")
            << AttributeItem::SignedInteger << QVariant(QVariantMap{{"a", 1}}) << QVariant();
        QTest::newRow("signed from null is null") << AttributeItem::SignedInteger << QVariant() << QVariant();
        QTest::newRow("signed from bool") << AttributeItem::SignedInteger << QVariant(true) << QVariant(1);
        QTest::newRow("unsigned from int") << AttributeItem::UnsignedInteger << QVariant(5) << QVariant(5u);
        QTest::newRow("real from int") << AttributeItem::Real << QVariant(5) << QVariant(5.0);
        QTest::newRow("real from text") << AttributeItem::Real << QVariant("1.25") << QVariant(1.25);
        // 0.5 has an exact binary form, so the float and the double compare equal without a
        // tolerance.
        QTest::newRow("real from float") << AttributeItem::Real << QVariant(0.5f) << QVariant(0.5);
        // Non-finite numbers become null whatever the target type. For text such as "inf" this can
        // be known only after the conversion, while a NaN meant for a signed leaf has to be caught
        // before it, because an int cannot hold a NaN.
        QTest::newRow("real NaN is refused") << AttributeItem::Real << QVariant(nan) << QVariant();
        QTest::newRow("real infinity is refused") << AttributeItem::Real << QVariant(-inf) << QVariant();
        QTest::newRow("real from text inf is refused") << AttributeItem::Real << QVariant("inf") << QVariant();
        QTest::newRow("NaN into a signed leaf is refused")
            << AttributeItem::SignedInteger << QVariant(nan) << QVariant();
        QTest::newRow("NaN into a variant leaf is refused") << AttributeItem::Variant << QVariant(nan) << QVariant();
        QTest::newRow("string from int") << AttributeItem::String << QVariant(42) << QVariant("42");
        QTest::newRow("string from bool") << AttributeItem::String << QVariant(true) << QVariant("true");
        QTest::newRow("boolean from int") << AttributeItem::Boolean << QVariant(2) << QVariant(true);
        QTest::newRow("boolean from text false") << AttributeItem::Boolean << QVariant("false") << QVariant(false);
        // The text names no time zone, so the result is local time, as is the expected value built
        // from a date and a time.
        QTest::newRow("date time from text") << AttributeItem::DateTime << QVariant("2024-05-06T07:08:09")
                                             << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        // 99 is none of the declared value types. The fallback turns the input into text instead
        // of refusing it.
        QTest::newRow("unknown value type acts as string")
            << AttributeItem::ValueType_e(99) << QVariant(7) << QVariant("7");
    }
    void conversionFollowsTheValueType()
    {
        QFETCH(AttributeItem::ValueType_e, valueType);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        // The leaf is itself a Variant leaf, which shows that the type passed to
        // ConvertToValueType decides the result and not the type of the leaf.
        MapAttributeItem leaf("x", AttributeType::sStatus, AttributeItem::Variant);
        const QVariant result = leaf.ConvertToValueType(valueType, input);
        QVERIFY2(result.isNull() == expected.isNull(), qPrintable(Describe(result)));
        if (!expected.isNull())
        {
            // The type is compared separately because QVariant treats numbers of different types
            // as equal when their values are: 5 and 5.0 would pass the next check alone.
            QCOMPARE(result.typeId(), expected.typeId());
            QCOMPARE(result, expected);
        }
    }

    // Whatever path a write takes, the leaf stores what conversion and validation make of it.
    void writtenValueIsWhatConversionAndValidationMake_data()
    {
        QTest::addColumn<AttributeItem::ValueType_e>("valueType");
        QTest::addColumn<bool>("limited");
        const std::pair<const char *, AttributeItem::ValueType_e> types[] = {
            {"variant", AttributeItem::Variant},
            {"signed", AttributeItem::SignedInteger},
            {"unsigned", AttributeItem::UnsignedInteger},
            {"real", AttributeItem::Real},
            {"string", AttributeItem::String},
            {"boolean", AttributeItem::Boolean},
            {"date time", AttributeItem::DateTime}};
        // Each of the seven types gives two rows, one without limits and one with them, so
        // fourteen rows run through all the inputs of the test.
        for (const auto &[name, valueType] : types)
        {
            QTest::newRow(name) << valueType << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 with limits").arg(name))) << valueType << true;
        }
    }
    void writtenValueIsWhatConversionAndValidationMake()
    {
        QFETCH(AttributeItem::ValueType_e, valueType);
        QFETCH(bool, limited);
        // The inputs cover numbers that need no conversion for some value type, numbers and texts
        // that do, a text beyond the length limit, a null QString and an invalid variant. A
        // shortcut for values that already have the right type must give the same result as the
        // full path.
        const QVariant inputs[] = {QVariant(25),
                                   QVariant(-3),
                                   QVariant(25u),
                                   QVariant(qlonglong(7)),
                                   QVariant(2.5),
                                   QVariant(QStringLiteral("25")),
                                   QVariant(QStringLiteral("text too long")),
                                   QVariant(QString()),
                                   QVariant(true),
                                   QVariant()};
        for (const QVariant &input : inputs)
        {
            // A fresh leaf for each input keeps an earlier value from influencing the result.
            MapAttributeItem leaf("level", AttributeType::sStatus, valueType);
            if (limited)
            {
                // A status leaf has no limits by default, so they are added here. With them an int
                // 25 on a signed leaf ends as 10, and "text too long" on a string leaf is cut to
                // "text".
                leaf.AddSubItem(SubItem::sValueMax, AttributeItem::Variant, 10);
                leaf.AddSubItem(SubItem::sLengthMax, AttributeItem::Variant, 4u);
            }
            // The expected result is put together from the two public steps, conversion first and
            // validation second. Reversing them would test the limits against the wrong type: the
            // text "25" has to become a number before the maximum can apply. A null input stores
            // an invalid variant without either step.
            const QVariant expected =
                input.isNull() ? QVariant() : leaf.Validate(SubItem::sValue, leaf.ConvertToValueType(valueType, input));
            leaf.SetValue(input);
            QVERIFY2(leaf.GetValue() == expected && leaf.GetValue().typeId() == expected.typeId(),
                     qPrintable(QStringLiteral("%1 gave %2, expected %3")
                                    .arg(Describe(input), Describe(leaf.GetValue()), Describe(expected))));
        }
    }

    void setValueOfTextOnSignedLeafStoresZeroAndOfMapStoresNull()
    {
        MapAttributeItem leaf("gain", AttributeType::sStatus, AttributeItem::SignedInteger, 5);
        QCOMPARE(leaf.SetValue("not a number"), QVariant(0));
        QCOMPARE(leaf.GetValue(), QVariant(0));
        // A value that cannot be converted does not leave the old one standing. The 0 is replaced
        // by null, and the sub-item itself remains.
        QVERIFY(leaf.SetValue(QVariantMap{{"a", 1}}).isNull());
        QVERIFY(leaf.Contains(SubItem::sValue));
        QVERIFY(leaf.GetValue().isNull());
    }

    void subItemValueTypeFollowsWhatIsStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<AttributeItem::ValueType_e>("expected");
        // The stored type is sorted into a few families: the signed integer types including char,
        // the unsigned ones including uchar, the floating-point types, bool and text. What falls
        // outside them, a QDateTime included, is reported as Variant.
        QTest::newRow("bool") << QVariant(true) << AttributeItem::Boolean;
        QTest::newRow("int") << QVariant(1) << AttributeItem::SignedInteger;
        QTest::newRow("qlonglong") << QVariant(qlonglong(1)) << AttributeItem::SignedInteger;
        QTest::newRow("long") << QVariant::fromValue(long(1)) << AttributeItem::SignedInteger;
        QTest::newRow("short") << QVariant::fromValue(short(1)) << AttributeItem::SignedInteger;
        QTest::newRow("char") << QVariant::fromValue(char(1)) << AttributeItem::SignedInteger;
        QTest::newRow("uint") << QVariant(1u) << AttributeItem::UnsignedInteger;
        QTest::newRow("qulonglong") << QVariant(qulonglong(1)) << AttributeItem::UnsignedInteger;
        QTest::newRow("ulong") << QVariant::fromValue(ulong(1)) << AttributeItem::UnsignedInteger;
        QTest::newRow("ushort") << QVariant::fromValue(ushort(1)) << AttributeItem::UnsignedInteger;
        QTest::newRow("uchar") << QVariant::fromValue(uchar(1)) << AttributeItem::UnsignedInteger;
        QTest::newRow("double") << QVariant(1.0) << AttributeItem::Real;
        QTest::newRow("float") << QVariant(1.0f) << AttributeItem::Real;
        QTest::newRow("QString") << QVariant("x") << AttributeItem::String;
        QTest::newRow("QDateTime") << QVariant(QDateTime::currentDateTime()) << AttributeItem::Variant;
        QTest::newRow("map") << QVariant(QVariantMap{}) << AttributeItem::Variant;
        QTest::newRow("null") << QVariant() << AttributeItem::Variant;
    }
    void subItemValueTypeFollowsWhatIsStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(AttributeItem::ValueType_e, expected);
        MapAttributeItem leaf("gain", AttributeType::sConfig, AttributeItem::String);
        // The limit is still null at this point, so this first write keeps the type it is given.
        // Had it held a number already, the new value would be converted to that type and the row
        // would test something else.
        leaf.SetSubItemValue(SubItem::sValueMax, stored);
        QCOMPARE(leaf.GetSubItemValueType(SubItem::sValueMax), expected);
        // A missing sub-item gives the same answer as a null one, so Contains() is needed to tell
        // them apart.
        QCOMPARE(leaf.GetSubItemValueType("absent"), AttributeItem::Variant);
        // The value sub-items follow the leaf's declared type whatever they hold.
        QCOMPARE(leaf.GetSubItemValueType(SubItem::sValue), AttributeItem::String);
        QCOMPARE(leaf.GetSubItemValueType(SubItem::sRequestedValue), AttributeItem::String);
        QCOMPARE(leaf.GetSubItemValueType(SubItem::sFailedRequestValue), AttributeItem::String);
    }

    void limitKeepsTheTypeItWasFirstWrittenWith()
    {
        MapAttributeItem leaf("gain", AttributeType::sConfig, AttributeItem::SignedInteger);
        // The first write fixes the type: after 12u, the text "20" is stored as 20u, because a
        // later write is converted to the type already held.
        QCOMPARE(leaf.SetSubItemValue(SubItem::sValueMax, 12u), QVariant(12u));
        QCOMPARE(leaf.SetSubItemValue(SubItem::sValueMax, "20"), QVariant(20u));
        QCOMPARE(leaf.GetSubItemValue(SubItem::sValueMax).typeId(), int(QMetaType::UInt));
        // Cleared, it takes the next write's own type again.
        QVERIFY(leaf.SetSubItemValue(SubItem::sValueMax, QVariant()).isNull());
        QCOMPARE(leaf.SetSubItemValue(SubItem::sValueMax, "20"), QVariant("20"));
    }

    void writingValueTypeChangesLaterConversions()
    {
        MapAttributeItem leaf("gain", AttributeType::sStatus, AttributeItem::String, "7");
        // The text "1" is stored as 1u, which makes the leaf SignedInteger. The old value "7"
        // remains text until the next SetValue, which turns "9" into the int 9.
        QCOMPARE(leaf.SetSubItemValue(SubItem::sValueType, "1"), QVariant(1u));
        QCOMPARE(leaf.GetValueType(), AttributeItem::SignedInteger);
        QCOMPARE(leaf.GetValue(), QVariant("7")); // not converted again
        QCOMPARE(leaf.SetValue("9"), QVariant(9));
    }

    // The leaf keeps what every write needs (value type, kind, limits, where "value" is) beside its
    // map; these must follow every way the map changes.
    void readsFollowTheMapThroughSharedCopiesAndLaterSubItems()
    {
        MapAttributeItem leaf("level", AttributeType::sStatus, AttributeItem::SignedInteger, 1);
        {
            // Copies share the map; the next write copies it, and the held copies keep the old value.
            const AttributeItem::SubItemMap_t held = leaf.GetSubItemMap();
            const QVariant converted = leaf.Convert();
            // Writing while other copies share the map makes the leaf move to storage of its own.
            // Anything it remembers about where "value" sits has to move with it, or the reads
            // after this block would point into the storage of the copies.
            QCOMPARE(leaf.SetValue(2), QVariant(2));
            QCOMPARE(held.value(SubItem::sValue), QVariant(1));
            QCOMPARE(converted.toMap().value(SubItem::sValue), QVariant(1));
        }
        // The copies are gone: reads must not look into their storage.
        QCOMPARE(leaf.GetValue(), QVariant(2));
        // ValueRef() is checked beside GetValue() because both have to find the entry in the new
        // storage.
        QCOMPARE(leaf.ValueRef(), QVariant(2));

        // A limit added to a leaf that had none applies from then on.
        QVERIFY(leaf.AddSubItem(SubItem::sValueMax, AttributeItem::Variant, 10));
        QCOMPARE(leaf.SetValue(25), QVariant(10));

        // Writing the kind makes a status leaf a config leaf: its value then confirms a request.
        leaf.SetSubItemValue(SubItem::sAttributeType, AttributeType::sConfig);
        QVERIFY(leaf.IsTypeConfig());
        // Changing the kind does not create the sub-items of that kind. The request needs
        // "requestedValue" to exist, so it is added by hand before the first request.
        QVERIFY(leaf.AddSubItem(SubItem::sRequestedValue, AttributeItem::Variant));
        QCOMPARE(leaf.SetRequestedValue(7), QVariant(7));
        leaf.SetValue(7);
        QVERIFY(leaf.GetSubItemValue(SubItem::sRequestedValue).isNull());

        // Writing the value type changes how the next value is stored.
        leaf.SetSubItemValue(SubItem::sValueType, uint(AttributeItem::String));
        QCOMPARE(leaf.GetValueType(), AttributeItem::String);
        QCOMPARE(leaf.SetValue(8).typeId(), QMetaType::QString);
    }

    // Leaves of one kind may start from one shared default map: each write stays with its leaf, and
    // defaults that compare equal yet differ (0.0 and -0.0, a null and an empty text) stay apart.
    void leavesOfOneKindStartAlikeAndChangeAlone()
    {
        MapAttributeItem first("a", AttributeType::sConfig, AttributeItem::UnsignedInteger, 3);
        MapAttributeItem second("b", AttributeType::sConfig, AttributeItem::UnsignedInteger, 3);
        QCOMPARE(second.GetSubItemMap(), first.GetSubItemMap());
        // The new 5 must show up in the first leaf alone. The second is read both through its map
        // and through ValueRef(), so that a reference into shared storage would be noticed as
        // well.
        QCOMPARE(first.SetValue(5), QVariant(5u));
        QCOMPARE(second.GetValue(), QVariant(3u));
        QCOMPARE(second.ValueRef(), QVariant(3u));
        // A limit belongs to one leaf: with a maximum of 4 the second leaf turns 9 into 4, while
        // the first, made with the same defaults, still accepts 9.
        second.SetSubItemValue(SubItem::sValueMax, 4);
        QCOMPARE(second.SetValue(9).toUInt(), 4u);
        QCOMPARE(first.SetValue(9), QVariant(9u));
        // Built after the other two have changed, this leaf must still get the value 3 and no
        // maximum. That fails if one of the earlier writes reached the shared defaults.
        MapAttributeItem third("c", AttributeType::sConfig, AttributeItem::UnsignedInteger, 3);
        QCOMPARE(third.GetValue(), QVariant(3u));
        QVERIFY(third.GetSubItemValue(SubItem::sValueMax).isNull());
        QCOMPARE(third.SetValue(9), QVariant(9u));

        // 0.0 and -0.0 compare equal, so defaults looked up by equality alone could hand out the
        // wrong sign. The order puts each zero after the other one, and only signbit tells them
        // apart.
        for (const double zero : {0.0, -0.0, 0.0})
        {
            MapAttributeItem leaf("level", AttributeType::sStatus, AttributeItem::Real, zero);
            QCOMPARE(std::signbit(leaf.GetValue().toDouble()), std::signbit(zero));
        }
        // A null QString and an empty one compare equal too. Alternating them shows whether a
        // default left by the previous leaf is taken for the wrong text.
        for (const QString &text : {QString(), QString(""), QString()})
        {
            MapAttributeItem leaf("name", AttributeType::sStatus, AttributeItem::String, text);
            QCOMPARE(leaf.GetValue().toString().isNull(), text.isNull());
        }
    }

    void settingAMissingSubItemChangesNothing()
    {
        MapAttributeItem leaf("gain", AttributeType::sStatus, AttributeItem::SignedInteger, 1);
        bool bChanged = false;
        // Setting never creates a sub-item; that is left to AddSubItem. The call returns null,
        // leaves the flag alone and logs one message.
        QVERIFY(leaf.SetSubItemValue(SubItem::sValueMax, 3, bChanged).isNull());
        QVERIFY(!bChanged);
        QVERIFY(!leaf.Contains(SubItem::sValueMax));
        QCOMPARE(LogCapture::RawTexts(),
                 QStringList{"\"[DBG] Cannot set sub-item value: sub-item does not exist - valueMax\""});
    }

    void changeFlagIsOnlyEverSet()
    {
        MapAttributeItem leaf("gain", AttributeType::sStatus, AttributeItem::SignedInteger, 1);
        bool bChanged = false;
        // The flag is raised when a write changes something and is never lowered: 1 onto 1 leaves
        // it false, 2 onto 1 sets it, and 2 onto 2 leaves it set. One flag can therefore be passed
        // through a series of writes, and the caller has to start it at false.
        leaf.SetValue(1, false, bChanged);
        QVERIFY(!bChanged);
        leaf.SetValue(2, false, bChanged);
        QVERIFY(bChanged);
        leaf.SetValue(2, false, bChanged);
        QVERIFY(bChanged);
    }

    // ---- validation ---------------------------------------------------------------------------

    void valueIsBroughtWithinLimits_data()
    {
        QTest::addColumn<AttributeItem::ValueType_e>("valueType");
        QTest::addColumn<QVariant>("min");
        QTest::addColumn<QVariant>("step");
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<QVariant>("lengthMax");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");

        const auto S = AttributeItem::SignedInteger;
        const auto U = AttributeItem::UnsignedInteger;
        const auto R = AttributeItem::Real;
        const auto T = AttributeItem::String;
        // A null limit means that the limit is not set, which differs from a limit of 0.
        const QVariant none;

        // 7 lies 2 above the step at 5, less than half of the step, so it goes down. 8 in the next
        // row lies 3 above it, more than half, and goes up to 10.
        QTest::newRow("step 5: 7 snaps down to 5")
            << S << QVariant(0) << QVariant(5) << QVariant(12) << none << QVariant(7) << QVariant(5);
        QTest::newRow("step 5: 8 snaps up to 10")
            << S << QVariant(0) << QVariant(5) << QVariant(12) << none << QVariant(8) << QVariant(10);
        // The step comes first and the limits after it: 13 snaps to 15 and is then cut to 12,
        // although 12 is not on the grid. In the other order 13 would be cut to 12 and then
        // snapped to 10.
        QTest::newRow("step 5: 13 snaps to 15, then max 12")
            << S << QVariant(0) << QVariant(5) << QVariant(12) << none << QVariant(13) << QVariant(12);
        QTest::newRow("step 5: -3 is raised to min 0")
            << S << QVariant(0) << QVariant(5) << QVariant(12) << none << QVariant(-3) << QVariant(0);
        QTest::newRow("step 5: 10 stays")
            << S << QVariant(0) << QVariant(5) << QVariant(12) << none << QVariant(10) << QVariant(10);
        // 6 lies exactly halfway between 4 and 8. Ties go down, so a value has to be past the
        // middle to move up.
        QTest::newRow("step 4: exact half 6 snaps down to 4")
            << S << QVariant(0) << QVariant(4) << QVariant(12) << none << QVariant(6) << QVariant(4);
        // The grid starts at the minimum: from 3 the steps are 3, 8 and 13, and 9 goes to 8.
        // Counted from 0 it would have gone to 10.
        QTest::newRow("step counted from min")
            << S << QVariant(3) << QVariant(5) << none << none << QVariant(9) << QVariant(8);
        // Without a minimum the grid is counted from 0, and values below zero move towards it: -5
        // ends on 0, and -15 and -17 both end on -10.
        QTest::newRow("step 10, no min: -5 moves to 0")
            << S << none << QVariant(10) << none << none << QVariant(-5) << QVariant(0);
        QTest::newRow("step 10, no min: -15 moves to -10")
            << S << none << QVariant(10) << none << none << QVariant(-15) << QVariant(-10);
        QTest::newRow("step 10, no min: -17 moves to -10")
            << S << none << QVariant(10) << none << none << QVariant(-17) << QVariant(-10);
        QTest::newRow("max only") << S << none << none << QVariant(100) << none << QVariant(101) << QVariant(100);
        QTest::newRow("min only") << S << QVariant(-40) << none << none << none << QVariant(-41) << QVariant(-40);
        // A step of 0 has to be recognised before it is used as a divisor. Like a negative step,
        // it switches snapping off while the other limits stay in force.
        QTest::newRow("step 0 means no step")
            << S << QVariant(0) << QVariant(0) << QVariant(12) << none << QVariant(7) << QVariant(7);
        QTest::newRow("negative step means no step")
            << S << QVariant(0) << QVariant(-5) << QVariant(12) << none << QVariant(7) << QVariant(7);
        // Limits may be stored as text, as they are when first written that way, and are read as
        // numbers when applied.
        QTest::newRow("limits given as text")
            << S << QVariant("0") << QVariant("5") << QVariant("12") << none << QVariant(8) << QVariant(10);

        QTest::newRow("unsigned step 5: 8 snaps up to 10")
            << U << QVariant(0u) << QVariant(5u) << QVariant(12u) << none << QVariant(8) << QVariant(10u);
        QTest::newRow("unsigned step 4: exact half snaps down")
            << U << none << QVariant(4u) << none << none << QVariant(6) << QVariant(4u);
        QTest::newRow("unsigned step 5: 13 ends on max 12")
            << U << QVariant(0u) << QVariant(5u) << QVariant(12u) << none << QVariant(13) << QVariant(12u);
        // Read as an unsigned number, -4 would turn into a huge step. The sign has to be seen
        // first so that 7 stays as it is.
        QTest::newRow("unsigned negative step means no step")
            << U << none << QVariant(-4) << none << none << QVariant(7) << QVariant(7u);
        QTest::newRow("unsigned min 100")
            << U << QVariant(100u) << none << none << none << QVariant(5) << QVariant(100u);

        // From 1.0, the value 1.8 is 1.6 steps away and goes to the second step, 2.0. The next row
        // is 1.4 steps away and goes back to the first, 1.5.
        QTest::newRow("real step 0.5 from 1.0: 1.8 to 2.0")
            << R << QVariant(1.0) << QVariant(0.5) << none << none << QVariant(1.8) << QVariant(2.0);
        QTest::newRow("real step 0.5 from 1.0: 1.7 to 1.5")
            << R << QVariant(1.0) << QVariant(0.5) << none << none << QVariant(1.7) << QVariant(1.5);
        // The tie rule holds for reals as well: 2.5 becomes 2.0, where std::round would give 3.0.
        QTest::newRow("real exact half snaps down")
            << R << QVariant(0.0) << QVariant(1.0) << none << none << QVariant(2.5) << QVariant(2.0);
        QTest::newRow("real below min") << R << QVariant(470.0) << QVariant(0.025) << QVariant(608.0) << none
                                        << QVariant(100.0) << QVariant(470.0);
        // The grid has 0.9 and 1.2 around the maximum, yet 5.0 ends on 1.0 itself. The maximum is
        // a permitted value even when no step reaches it.
        QTest::newRow("real above max off the grid")
            << R << QVariant(0.0) << QVariant(0.3) << QVariant(1.0) << none << QVariant(5.0) << QVariant(1.0);
        QTest::newRow("real step 0 means no step")
            << R << none << QVariant(0.0) << none << none << QVariant(1.23) << QVariant(1.23);
        QTest::newRow("real NaN is refused")
            << R << none << none << none << none << QVariant(std::numeric_limits<double>::quiet_NaN()) << QVariant();
        // Infinity is refused and not cut to the maximum of 10, so a broken reading does not look
        // like a valid one at the limit.
        QTest::newRow("real infinity is refused") << R << QVariant(0.0) << none << QVariant(10.0) << none
                                                  << QVariant(std::numeric_limits<double>::infinity()) << QVariant();

        QTest::newRow("text of six cut to three")
            << T << none << none << none << QVariant(3) << QVariant("abcdef") << QVariant("abc");
        QTest::newRow("text of two stays whole")
            << T << none << none << none << QVariant(3) << QVariant("ab") << QVariant("ab");
        // A length limit of 0 is a real limit and leaves an empty text, unlike a step of 0, which
        // means no step.
        QTest::newRow("lengthMax 0 cuts to empty")
            << T << none << none << none << QVariant(0) << QVariant("abc") << QVariant("");
        QTest::newRow("no lengthMax keeps text")
            << T << none << none << none << none << QVariant("abcdef") << QVariant("abcdef");
        // The text is three UTF-16 units long but five bytes in UTF-8. Cut to two units it keeps
        // its first two letters, which a count in bytes would not do.
        QTest::newRow("length counts UTF-16 units") << T << none << none << none << QVariant(2)
                                                    << QVariant(QStringLiteral("\u00e9t\u00e9")) << QVariant("\u00e9t");
    }
    void valueIsBroughtWithinLimits()
    {
        QFETCH(AttributeItem::ValueType_e, valueType);
        QFETCH(QVariant, min);
        QFETCH(QVariant, step);
        QFETCH(QVariant, max);
        QFETCH(QVariant, lengthMax);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        const auto leaf = ConfigLeaf(valueType, min, step, max, lengthMax);
        // The returned value and the stored one are checked against the same expectation.
        // COMPARE_VALUE is used because a value moved by a limit may come back in a wider number
        // type than the one expected.
        COMPARE_VALUE(leaf->SetValue(input), expected);
        COMPARE_VALUE(leaf->GetValue(), expected);
        // A request is limited the same way.
        const auto requesting = ConfigLeaf(valueType, min, step, max, lengthMax);
        // The request path is checked through Validate and not by making a request, so neither a
        // pending state nor a time-out plays a part.
        COMPARE_VALUE(requesting->Validate(SubItem::sRequestedValue, requesting->ConvertToValueType(valueType, input)),
                      expected);
    }

    void unchangedValueKeepsItsOwnType_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("changed");
        QTest::addColumn<int>("changedType");
        // The third column names the type after a change: signed types widen to qlonglong,
        // unsigned ones to qulonglong, and float to double.
        QTest::newRow("int") << QVariant(10) << QVariant(8) << int(QMetaType::LongLong);
        QTest::newRow("short") << QVariant::fromValue(short(10)) << QVariant::fromValue(short(8))
                               << int(QMetaType::LongLong);
        QTest::newRow("uint") << QVariant(10u) << QVariant(8u) << int(QMetaType::ULongLong);
        QTest::newRow("uchar") << QVariant::fromValue(uchar(10)) << QVariant::fromValue(uchar(8))
                               << int(QMetaType::ULongLong);
        QTest::newRow("float") << QVariant(10.0f) << QVariant(8.0f) << int(QMetaType::Double);
        QTest::newRow("qlonglong") << QVariant(qlonglong(10)) << QVariant(qlonglong(8)) << int(QMetaType::LongLong);
        QTest::newRow("long") << QVariant::fromValue(long(10)) << QVariant::fromValue(long(8))
                              << int(QMetaType::LongLong);
        QTest::newRow("char") << QVariant::fromValue(char(10)) << QVariant::fromValue(char(8))
                              << int(QMetaType::LongLong);
        QTest::newRow("qulonglong") << QVariant(qulonglong(10)) << QVariant(qulonglong(8)) << int(QMetaType::ULongLong);
        QTest::newRow("ulong") << QVariant::fromValue(ulong(10)) << QVariant::fromValue(ulong(8))
                               << int(QMetaType::ULongLong);
        QTest::newRow("ushort") << QVariant::fromValue(ushort(10)) << QVariant::fromValue(ushort(8))
                                << int(QMetaType::ULongLong);
        QTest::newRow("double") << QVariant(10.0) << QVariant(8.0) << int(QMetaType::Double);
    }
    void unchangedValueKeepsItsOwnType()
    {
        QFETCH(QVariant, input);
        QFETCH(QVariant, changed);
        QFETCH(int, changedType);
        // A variant leaf is validated by whatever it holds.
        const auto leaf = ConfigLeaf(AttributeItem::Variant, QVariant(0), QVariant(5), QVariant(12));
        // 10 is on the grid of 5 and within 0 to 12, so nothing is changed and the variant comes
        // back with its own type, even a short or a uchar.
        const QVariant same = leaf->Validate(SubItem::sValue, input);
        QCOMPARE(same.typeId(), input.typeId());
        QCOMPARE(same, input);
        // 8 snaps up to 10, and the new number is built in the wide type of its family instead of
        // the type that came in.
        const QVariant snapped = leaf->Validate(SubItem::sValue, changed);
        QCOMPARE(snapped.typeId(), changedType);
        QCOMPARE(snapped.toDouble(), 10.0);
    }

    void limitsApplyOnlyToValueAndRequest_data()
    {
        QTest::addColumn<QString>("subItem");
        QTest::addColumn<bool>("limited");
        QTest::newRow("value") << "value" << true;
        QTest::newRow("requestedValue") << "requestedValue" << true;
        // A failed request is a record of a value that went through the limits when it was
        // requested, so it is not limited a second time.
        QTest::newRow("failedRequestValue") << "failedRequestValue" << false;
        QTest::newRow("valueMax") << "valueMax" << false;
        QTest::newRow("other") << "anything" << false;
    }
    void limitsApplyOnlyToValueAndRequest()
    {
        QFETCH(QString, subItem);
        QFETCH(bool, limited);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger, QVariant(0), QVariant(5), QVariant(12));
        // With the limits 13 snaps to 15 and is cut to 12; without them it comes back as 13.
        COMPARE_VALUE(leaf->Validate(subItem, 13), limited ? QVariant(12) : QVariant(13));
    }

    void valuesWithoutARuleAreReturnedUnchanged_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("logged");
        // The first seven types pass silently because they are known to have no limits. The last
        // four are unknown to the validation: they pass unchanged too, but leave a message.
        QTest::newRow("bool") << QVariant(true) << false;
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << false;
        QTest::newRow("string list") << QVariant(QStringList{"a"}) << false;
        QTest::newRow("byte array") << QVariant(QByteArray("ab")) << false;
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << false;
        QTest::newRow("time") << QVariant(QTime(1, 2, 3)) << false;
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(1, 2))) << false;
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << true;
        QTest::newRow("uuid") << QVariant(QUuid::createUuid()) << true;
        QTest::newRow("QChar") << QVariant(QChar('x')) << true;
        // signed char is a type of its own in C++, distinct from char, which is handled as a
        // number. Here it is returned without snapping.
        QTest::newRow("signed char") << QVariant::fromValue<signed char>(3) << true;
    }
    void valuesWithoutARuleAreReturnedUnchanged()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, logged);
        // The length limit of 1 is set so that the two-byte array in the rows would show it if
        // byte arrays were cut like text.
        const auto leaf = ConfigLeaf(AttributeItem::Variant, QVariant(0), QVariant(5), QVariant(12), QVariant(1));
        // Drops whatever building the leaf may have logged, so that the exact comparison below
        // sees the messages of Validate alone.
        LogCapture::Clear();
        const QVariant result = leaf->Validate(SubItem::sValue, value);
        QCOMPARE(result, value);
        QCOMPARE(result.typeId(), value.typeId());
        if (logged)
            QCOMPARE(LogCapture::RawTexts(),
                     QStringList{
                         QStringLiteral("\"[DBG] Unknown attribute type - %1 - gain - value\"").arg(value.typeId())});
        else
            QVERIFY(LogCapture::RawTexts().isEmpty());
    }

    void defaultValueIsNeverLimited()
    {
        // The limits of a new config leaf are null, and the default is stored before a caller can
        // set any.
        MapAttributeItem leaf("gain", AttributeType::sConfig, AttributeItem::SignedInteger, 99);
        QCOMPARE(leaf.GetValue(), QVariant(99));
    }

    // ---- request life cycle -------------------------------------------------------------------

    void confirmingValueTakesTheLeafFromIdleToPendingToIdle()
    {
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        // Set before the spy is attached, so the counts below cover the request and its answer
        // only.
        leaf->SetValue(1);
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);

        QCOMPARE(leaf->SetRequestedValue(4), QVariant(4));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("gain"));
        QCOMPARE(spy.at(0).at(1).toMap().value(SubItem::sRequestedValue), QVariant(4));
        // Making a request leaves the value alone: the leaf shows 1 as current and 4 as wanted
        // until a report arrives.
        QCOMPARE(leaf->GetRequestedValue(false), QVariant(4));
        QCOMPARE(leaf->GetValue(), QVariant(1));

        // The report equals the pending request and so confirms it. The new value and the cleared
        // request travel in one signal, which is why the count goes from 1 to 2 and not to 3.
        QCOMPARE(leaf->SetValue(4), QVariant(4));
        QCOMPARE(spy.count(), 2);
        const QVariantMap reported = spy.at(1).at(1).toMap();
        // The map in the signal equals the state of the leaf afterwards, so the signal goes out
        // after all parts of the change are made. A receiver never sees the new value beside a
        // request that is already settled.
        QCOMPARE(reported, leaf->GetSubItemMap());
        QVERIFY(reported.value(SubItem::sRequestedValue).isNull());
        QVERIFY(reported.value(SubItem::sFailedRequestValue).isNull());
        QCOMPARE(reported.value(SubItem::sValue), QVariant(4));
        QVERIFY(leaf->GetRequestedValue(false).isNull());
        // With true the call gives the current value 4 although nothing is pending, while with
        // false it gives null.
        QCOMPARE(leaf->GetRequestedValue(true), QVariant(4));
    }

    void unconfirmedRequestFailsAfterTheTimeout()
    {
        // Opened before the request is made, so that the request expires after 50 ms instead of
        // the default ten seconds.
        TimeoutScope timeout(50);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(1);
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);
        QCOMPARE(leaf->SetRequestedValue(4), QVariant(4));
        QCOMPARE(spy.count(), 1);

        // The time-out comes from the event loop, which QTRY_COMPARE keeps running while it waits.
        // A plain QCOMPARE would look before the timer could fire.
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY(leaf->GetSubItemValue(SubItem::sRequestedValue).isNull());
        // The request moves from one sub-item to the other: 4 is now the failed value, nothing is
        // pending, and the current value was never touched.
        QCOMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), QVariant(4));
        QCOMPARE(leaf->GetValue(), QVariant(1));
        QCOMPARE(spy.at(1).at(1).toMap(), leaf->GetSubItemMap());
        // Nothing more fires later.
        QTest::qWait(150);
        QCOMPARE(spy.count(), 2);

        // The next accepted request clears the failure.
        QCOMPARE(leaf->SetRequestedValue(6), QVariant(6));
        // Clearing the old failure and storing the new request are reported together, so the count
        // rises by one only.
        QVERIFY(leaf->GetSubItemValue(SubItem::sFailedRequestValue).isNull());
        QCOMPARE(spy.count(), 3);
    }

    void secondRequestWhilePendingIsRefused()
    {
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(1);
        QCOMPARE(leaf->SetRequestedValue(4), QVariant(4));
        // Taken while 4 is pending. The default timeout is in force, far longer than the test
        // runs, so nothing expires between this copy and the comparison.
        const QVariantMap before = leaf->GetSubItemMap();
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);
        LogCapture::Clear();
        bool bChanged = false;
        // Refusal is told by the null return alone: the flag stays false, the map stays as it was,
        // and neither a signal nor a message goes out. A caller that ignores the result will not
        // notice that 7 was dropped.
        QVERIFY(leaf->SetRequestedValue(7, true, bChanged).isNull());
        QVERIFY(!bChanged);
        QCOMPARE(leaf->GetSubItemMap(), before);
        QCOMPARE(spy.count(), 0);
        QVERIFY(LogCapture::RawTexts().isEmpty());
    }

    // A report of the value unchanged leaves the request pending; one that changes the value to
    // another is the device's answer: the request has failed, and the leaf shows what was reported.
    void otherValueReportsEndOrLeaveTheRequest_data()
    {
        QTest::addColumn<QVariant>("report");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QVariant>("pending");
        QTest::addColumn<QVariant>("failed");
        // In all rows the leaf holds 1 and has 4 pending. A report of 1 brings no news and says
        // nothing about the request, so no signal is sent. A report of 2 ends it as failed, and a
        // report of 4 as confirmed.
        QTest::newRow("unchanged value") << QVariant(1) << 0 << QVariant(4) << QVariant();
        QTest::newRow("another value") << QVariant(2) << 1 << QVariant() << QVariant(4);
        QTest::newRow("the requested value") << QVariant(4) << 1 << QVariant() << QVariant();
    }
    void otherValueReportsEndOrLeaveTheRequest()
    {
        QFETCH(QVariant, report);
        QFETCH(int, reports);
        QFETCH(QVariant, pending);
        QFETCH(QVariant, failed);
        TimeoutScope timeout(50);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(1);
        leaf->SetRequestedValue(4);
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);
        leaf->SetValue(report);
        QCOMPARE(spy.count(), reports);
        QCOMPARE(leaf->GetRequestedValue(false), pending);
        QCOMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), failed);
        QCOMPARE(leaf->GetValue(), report);
        // The request that is still open has to fail by its own timer later, and the value
        // expected as failed is then the one that was pending.
        if (!pending.isNull())
        {
            QTRY_COMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), pending);
            return;
        }
        // An ended request has no time-out left to fail by.
        QTest::qWait(150);
        // The wait is three times the timeout. A timer left running after the request had ended
        // would show up as one more signal.
        QCOMPARE(spy.count(), reports);
    }

    void requestOfTheCurrentValueIsClearedAtOnce()
    {
        TimeoutScope timeout(50);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(3);
        // This request is left to expire so that a failed 8 is on record, which the next request
        // then has to clear.
        leaf->SetRequestedValue(8);
        QTRY_COMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), QVariant(8));

        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);
        // The text "3" becomes the int 3 before it is compared with the current value, so it
        // counts as already reached. Nothing is left pending and null is returned. The one signal
        // reports the cleared failure.
        QVERIFY(leaf->SetRequestedValue("3").isNull());
        QCOMPARE(spy.count(), 1);
        QVERIFY(leaf->GetSubItemValue(SubItem::sRequestedValue).isNull());
        QVERIFY(leaf->GetSubItemValue(SubItem::sFailedRequestValue).isNull());
        // No timer may be running for a request that was never left pending, so the count still
        // stands at 1 after three timeouts.
        QTest::qWait(150);
        QCOMPARE(spy.count(), 1);
    }

    void requestIsConvertedAndLimited()
    {
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger, QVariant(0), QVariant(5), QVariant(12));
        leaf->SetValue(0);
        // "9" becomes 9, which lies 4 above the step at 5 and snaps up to 10. The pending value is
        // the limited one, and the device has to report 10, not 9, to confirm it.
        COMPARE_VALUE(leaf->SetRequestedValue("9"), QVariant(10));
        // Snapped, the request is stored as a 64-bit number; the device's int report still confirms it.
        QCOMPARE(leaf->GetSubItemValue(SubItem::sRequestedValue).typeId(), int(QMetaType::LongLong));
        leaf->SetValue(10);
        QVERIFY(leaf->GetSubItemValue(SubItem::sRequestedValue).isNull());
        // The confirmed request is out of the way, so this one is accepted: 13 snaps to 15 and is
        // cut to 12, which differs from the current 10.
        COMPARE_VALUE(leaf->SetRequestedValue(13), QVariant(12));
    }

    void nullOrUnconvertibleRequestOnlyClearsTheFailure_data()
    {
        QTest::addColumn<QVariant>("request");
        QTest::newRow("null") << QVariant();
        QTest::newRow("a map") << QVariant(QVariantMap{{"a", 1}});
    }
    void nullOrUnconvertibleRequestOnlyClearsTheFailure()
    {
        QFETCH(QVariant, request);
        TimeoutScope timeout(30);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(3);
        leaf->SetRequestedValue(8);
        QTRY_COMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), QVariant(8));
        // Both inputs come down to null, the map because it has no conversion to a number. Nothing
        // becomes pending, but the call still wipes the earlier failure and leaves the value 3
        // alone.
        QVERIFY(leaf->SetRequestedValue(request).isNull());
        QVERIFY(leaf->GetSubItemValue(SubItem::sRequestedValue).isNull());
        QVERIFY(leaf->GetSubItemValue(SubItem::sFailedRequestValue).isNull());
        QCOMPARE(leaf->GetValue(), QVariant(3));
    }

    void requestOnALeafOfAnotherKindStoresNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("property") << "property";
        QTest::newRow("status") << "status";
        QTest::newRow("command") << "command";
    }
    void requestOnALeafOfAnotherKindStoresNothing()
    {
        QFETCH(QString, kind);
        MapAttributeItem leaf("mute", kind, AttributeItem::SignedInteger, 1);
        QSignalSpy spy(&leaf, &MapAttributeItem::MapAttributeItemUpdated);
        const QVariantMap before = leaf.GetSubItemMap();
        // These kinds have no "requestedValue" to write to, so the request comes to nothing: null
        // is returned, the map stays the same and no signal is sent.
        QVERIFY(leaf.SetRequestedValue(2).isNull());
        QCOMPARE(leaf.GetSubItemMap(), before);
        QCOMPARE(spy.count(), 0);
        // The number of messages is left open; at least one has to appear, and all of them must be
        // about a missing sub-item.
        QVERIFY(!LogCapture::RawTexts().isEmpty());
        for (const QString &message : LogCapture::RawTexts())
            QVERIFY(message.startsWith("\"[DBG] Cannot set sub-item value: sub-item does not exist - "));
        // A value of such a leaf never confirms anything.
        leaf.SetValue(2);
        // Still the three base sub-items: neither the refused request nor the write has created
        // another.
        QCOMPARE(leaf.GetSubItemMap().size(), 3);
    }

    void requestWithoutEmissionReportsNothingButStillExpires()
    {
        TimeoutScope timeout(50);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(1);
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);
        bool bChanged = false;
        // The false suppresses the signal for this call only. The flag still tells the caller that
        // something changed, so it can report a batch of changes itself.
        QCOMPARE(leaf->SetRequestedValue(5, false, bChanged), QVariant(5));
        QVERIFY(bChanged);
        QCOMPARE(spy.count(), 0);
        // A batch request must not stay pending for ever and block every later request.
        QTRY_COMPARE(spy.count(), 1);
        // The expiry sends its signal although the request was made without one, since no caller
        // is at hand at that moment to report it.
        QCOMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), QVariant(5));
    }

    void confirmedRequestsTimerNeverExpiresALaterRequest()
    {
        // The first request's timer would fire at T; the second request, made at T/2, must live
        // until 3T/2.
        const int nTimeoutMs = 1000;
        TimeoutScope timeout(nTimeoutMs);
        const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
        leaf->SetValue(0);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QCOMPARE(leaf->SetRequestedValue(1), QVariant(1));
        // Confirms the first request at once, so its timer must be stopped or ignored from here
        // on.
        leaf->SetValue(1);
        QVERIFY(leaf->GetSubItemValue(SubItem::sRequestedValue).isNull());

        QTest::qWait(nTimeoutMs / 2);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        // Made about 500 ms after the first request, and so due to expire about 1500 ms after it.
        QCOMPARE(leaf->SetRequestedValue(2), QVariant(2));
        QSignalSpy spy(leaf.get(), &MapAttributeItem::MapAttributeItemUpdated);

        // Run the event loop past the moment the first timer would have fired.
        while (sinceFirst.elapsed() < nTimeoutMs * 13 / 10)
            QTest::qWait(20);
        // The loop ends 1300 ms after the first request, when the second is normally about 800 ms
        // old. If it is 900 ms or older, its own timer may rightly have fired, and the checks
        // below could not tell the two timers apart.
        if (sinceSecond.elapsed() >= nTimeoutMs * 9 / 10)
            QSKIP("the machine stalled too long for this check to mean anything");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(leaf->GetRequestedValue(false), QVariant(2));
        QVERIFY(leaf->GetSubItemValue(SubItem::sFailedRequestValue).isNull());

        // Its own timer still expires it.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5 * nTimeoutMs);
        QCOMPARE(leaf->GetSubItemValue(SubItem::sFailedRequestValue), QVariant(2));
    }

    void destroyingALeafWithAPendingRequestIsSafe()
    {
        TimeoutScope timeout(20);
        {
            // The leaf goes at the end of this block with its request still open and the timer not
            // yet fired.
            const auto leaf = ConfigLeaf(AttributeItem::SignedInteger);
            leaf->SetRequestedValue(5);
        }
        // Keeps the event loop running for three times the timeout. A timer that outlived the leaf
        // would fire here into a destroyed object; the test has no check of its own and passes by
        // getting through the wait.
        QTest::qWait(60);
    }
};

// Supplies a main() with a QCoreApplication and no GUI, which is enough for the event loop the
// timers need. The moc include that follows is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(MapAttributeItemTest)
#include "tst_mapattributeitem.moc"
