/*
 * Checks the conversions between text and numbers, dates or times, with the format settings passed
 * in by each test where the conversion takes them. Each test walks a table of cases. The writing
 * test compares the text produced; the parsing tests compare the success flag, and the value only
 * in rows that expect success, so the zeros in failing rows are fillers.
 */
#include "foundation/textconvert.h"

#include "foundation/periodcalendar.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const TFormatSettings& ItalianSettings() { return GetLocaleFormatSettings(LocaleItalian); }
const TFormatSettings& US() { return GetLocaleFormatSettings(LocaleEnglishUS); }

// The rows fix fifteen significant digits: 0.1 + 0.2 is slightly more than 0.3 in binary and still
// gives "0,3". They also fix where the exponent form starts: 123456789012345 stays plain while
// 1e15 does not, and 0.0001 stays plain while 0.00001 becomes "1E-5".
TEST(TextConvert, FloatToStrGeneralForm) {
  const struct {
    double Value;
    const char16_t* Text;
  } cases[] = {{0, u"0"},
               {12.5, u"12,5"},
               {-1.5, u"-1,5"},
               {1.0 / 3, u"0,333333333333333"},
               {0.1 + 0.2, u"0,3"},
               {123456789012345, u"123456789012345"},
               {1e15, u"1E15"},
               {1e20, u"1E20"},
               {0.0001, u"0,0001"},
               {0.00001, u"1E-5"},
               {-2.5e-7, u"-2,5E-7"},
               {1.7976931348623157e308, u"1,79769313486232E308"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value, ItalianSettings()), c.Text) << c.Value;
  EXPECT_EQ(FloatToStr(12.5, StampFormatSettings()), u"12.5");
}

// Outer spaces are accepted, inner ones are not. Digits may be missing on one side of the comma
// but not after the "e". Under Italian settings a point is refused even as a thousands separator,
// and "1e999" fails instead of giving infinity.
TEST(TextConvert, TryStrToFloat) {
  const struct {
    const char16_t* Text;
    bool Ok;
    double Value;
  } cases[] = {{u"12,5", true, 12.5},   {u" 12,5 ", true, 12.5},  {u"-0,25", true, -0.25}, {u"+3", true, 3},
               {u"1,5E3", true, 1500},  {u"2e-2", true, 0.02},    {u",5", true, 0.5},     {u"7,", true, 7},
               {u"12.5", false, 0},     {u"1.000,5", false, 0},   {u"1,2,3", false, 0},   {u"1e", false, 0},
               {u"e5", false, 0},       {u"--3", false, 0},       {u"3-", false, 0},      {u"", false, 0},
               {u" ", false, 0},        {u"1e999", false, 0},     {u"abc", false, 0},     {u"1 2", false, 0}};
  for (const auto& c : cases) {
    double value = -99;
    EXPECT_EQ(TryStrToFloat(c.Text, value, ItalianSettings()), c.Ok) << QStringView(c.Text).toString().toStdString();
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(value, c.Value) << QStringView(c.Text).toString().toStdString();
    }
  }
}

// Both 32-bit limits are accepted and their outer neighbours refused. The twenty-digit row exceeds
// 64 bits too, so a wider intermediate that wraps would show.
TEST(TextConvert, TryStrToInt) {
  const struct {
    const char16_t* Text;
    bool Ok;
    qint32 Value;
  } cases[] = {{u"0", true, 0},
               {u" 7 ", true, 7},
               {u"+12", true, 12},
               {u"2147483647", true, std::numeric_limits<qint32>::max()},
               {u"-2147483648", true, std::numeric_limits<qint32>::min()},
               {u"2147483648", false, 0},
               {u"-2147483649", false, 0},
               {u"99999999999999999999", false, 0},
               {u"7a", false, 0},
               {u"1.0", false, 0},
               {u"+", false, 0},
               {u"", false, 0}};
  for (const auto& c : cases) {
    qint32 value = -99;
    EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << QStringView(c.Text).toString().toStdString();
    if (c.Ok) {
      EXPECT_EQ(value, c.Value);
    }
  }
}

// A value is a day number plus the time as a fraction of a day, so "14:30" alone is 14.5 / 24,
// about 0.604.
TEST(TextConvert, TryStrToDateTimeFollowsTheShortDateFormat) {
  const TDateTime march5 = ulmaro::calendar::DayNumber(2024, 3, 5);
  const struct {
    const char16_t* Text;
    const TFormatSettings* Settings;
    bool Ok;
    TDateTime Value;
  } cases[] = {
      {u"05/03/2024", &ItalianSettings(), true, march5},
      {u"5/3/24", &ItalianSettings(), true, march5},
      {u" 05/03/2024 14:30:15 ", &ItalianSettings(), true, march5 + EncodeTime(14, 30, 15, 0)},
      {u"05/03/2024 14:30:15.250", &ItalianSettings(), true, march5 + EncodeTime(14, 30, 15, 250)},
      {u"14:30", &ItalianSettings(), true, EncodeTime(14, 30, 0, 0)},
      {u"3/5/2024", &US(), true, march5},
      {u"3/5/2024 2:05 PM", &US(), true, march5 + EncodeTime(14, 5, 0, 0)},
      {u"12:00 AM", &US(), true, 0},
      {u"12:30 pm", &US(), true, EncodeTime(12, 30, 0, 0)},
      {u"13:00 PM", &US(), false, 0},
      {u"31/02/2024", &ItalianSettings(), false, 0},
      {u"05-03-2024", &ItalianSettings(), false, 0},
      {u"05/03", &ItalianSettings(), false, 0},
      {u"05/03/2024 25:00", &ItalianSettings(), false, 0},
      {u"05/03/2024 x", &ItalianSettings(), false, 0},
      {u"", &ItalianSettings(), false, 0},
  };
  for (const auto& c : cases) {
    TDateTime value = -99;
    EXPECT_EQ(TryStrToDateTime(c.Text, value, *c.Settings), c.Ok) << QStringView(c.Text).toString().toStdString();
    if (c.Ok) {
      // The tolerance of 1e-9 days is about 0.09 ms: it absorbs rounding in the sums but still
      // tells milliseconds apart.
      EXPECT_NEAR(value, c.Value, 1e-9) << QStringView(c.Text).toString().toStdString();
    }
  }
}

}  // namespace
