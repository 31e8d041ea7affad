/*
 * Checks how a variant reports its kind, turns into text and numbers, holds arrays and compares,
 * and that its values survive a trip through QVariant. The first two tests set the shared format
 * settings to the Spanish ones before anything else, because their expected texts use a decimal
 * comma and day-first dates. The other two set no format.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Variant, KindsAndTexts)
{
    FormatSettings() = TFormatSettings::Spanish();
    EXPECT_EQ(Variant().VarType(), TVarType::Empty);
    EXPECT_EQ(Null().VarType(), TVarType::Null);
    EXPECT_EQ(Variant(7).VarType(), TVarType::Integer);
    EXPECT_EQ(Variant(1.5).VarType(), TVarType::Float);
    EXPECT_EQ(Variant(true).VarType(), TVarType::Boolean);
    EXPECT_EQ(Variant("x").VarType(), TVarType::String);
    EXPECT_EQ(Variant::FromDateTime(1).VarType(), TVarType::DateTime);

    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStr(Variant()), "");
    EXPECT_EQ(VarToStr(Variant(42)), "42");
    EXPECT_EQ(VarToStr(Variant(2.5)), "2,5");
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    EXPECT_EQ(VarToStr(Variant::FromDateTime(EncodeDate(2024, 3, 5))), "05/03/2024");
}

TEST(Variant, Conversions)
{
    FormatSettings() = TFormatSettings::Spanish();
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant("2,5").AsFloat(), 2.5);
    EXPECT_EQ(Variant().AsInteger(), 0);
    // True becomes -1, so a test of the integer form against 1 would miss it.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_TRUE(Variant("true").AsBoolean());
    try {
        Null().AsInteger();
        // Reached only when no exception came; without it a Null that quietly converted, as the
        // empty variant does to 0, would pass.
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Int64)");
    }
    EXPECT_THROW(Variant("abc").AsFloat(), EVariantTypeCastError);
}

TEST(Variant, ArraysAndEquality)
{
    Variant keys = VarArrayOf({1, "A", Null()});
    ASSERT_TRUE(VarIsArray(keys));
    EXPECT_EQ(keys.ArrayCount(), 3);
    EXPECT_EQ(keys.ArrayHighBound(), 2);
    EXPECT_EQ(keys[1].AsString(), "A");
    EXPECT_THROW(keys[3], EVariantError);

    Variant copy = keys;
    copy[0] = 2; // copies never share changes
    EXPECT_EQ(keys[0].AsInteger(), 1);
    EXPECT_NE(copy, keys);
    EXPECT_EQ(keys, VarArrayOf({1, "A", Null()}));

    // Integer and float compare by number, but 1 and the text "1" differ because strings are not
    // converted for a comparison.
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_EQ(Null(), Null());
    EXPECT_NE(Null(), Variant());
}

TEST(Variant, QVariantRoundTrip)
{
    // 0.25 and 45000.5 are exact in binary, so the trip can be checked with plain equality.
    const Variant values[] = {Variant(), Null(), Variant(5), Variant(0.25), Variant(false), Variant("ñ"),
                              Variant::FromDateTime(45000.5), Variant(QByteArray("\x01\x02", 2)),
                              VarArrayOf({1, "b"})};
    for (const Variant& v : values)
        EXPECT_EQ(Variant::FromQVariant(v.ToQVariant()), v) << v.TypeName().toStdString();
}
