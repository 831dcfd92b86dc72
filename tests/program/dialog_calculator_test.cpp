// The calculator's arithmetic on the texts a user puts into the editor.
#include "dialogs/calculator.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs the calculator's functions on plain strings, without a window. CalculateOn copies a text
// into a work buffer, hands Calculate two hooks that record into a Calculation, and returns that
// record; After then rebuilds what the edit box would hold. The case table goes through this path,
// while later tests also call the number, result, product and clean-up functions on their own. The
// answer has to be in the Calculation before Calculate runs, since the warning hook reads it
// there.
enum class Answer { None, Ok, Cancel };

// Both sides of a run: the answer goes in before the call, the rest comes out of it. The hooks
// reach it through their context pointer.
struct Calculation {
    std::string shown;
    int warnings = 0;
    Answer answer = Answer::None;
    CalculationOutcome outcome;
};

void Show(void* context, const char* text) {
    static_cast<Calculation*>(context)->shown = text;
}
// Only Cancel stops the calculation. With None the hook also says go on, so an unexpected warning
// shows up as a count where 0 was due.
bool Warn(void* context) {
    Calculation* run = static_cast<Calculation*>(context);
    ++run->warnings;
    return run->answer != Answer::Cancel;
}

Calculation CalculateOn(const std::string& text, Answer answer = Answer::None) {
    // Room for the text, its terminator and the spare. The filler is not zero, so a read past the
    // text does not meet a terminator by luck.
    std::vector<char> work(text.size() + 1 + CALC_BUFFER_SPARE, '\x7f');
    std::memcpy(work.data(), text.c_str(), text.size() + 1);
    Calculation run;
    run.answer = answer;
    CalculationHooks hooks;
    hooks.context = &run;
    hooks.show = Show;
    hooks.warn = Warn;
    run.outcome = Calculate(work.data(), hooks);
    return run;
}

// The edit box's text after a calculation: the shown text, with the result behind it.
std::string After(const Calculation& run) {
    // The result brings its own equals sign: for 4*2 the shown text is "4*2" and the result "= 8".
    // After a failure there is no result to add.
    return run.outcome.ok ? run.shown + run.outcome.result : run.shown;
}

struct Case {
    const char* before;
    const char* after;
    bool beep;
    int selected;  // the character selected after a beep; -1 when it does not matter
    Answer answer; // None: no warning may come
};

// Operators apply strictly from left to right: 2+3*4 is (2+3)*4 = 20. A decimal point turns the
// whole calculation into hundredths, so 7/2 is 3 but 7.0/2 is 700/2 = 350, shown as 3.50. Digits
// past the second decimal are dropped: 0.125*8 is 12*800/100 = 96, or 0.96. Products wrap at 32
// bits: 99999*99999 is 9999800001, and less 2*4294967296 that is 1409865409. On Cancel the second
// factor is selected, which starts at character 6.
constexpr Case kCases[] = {
    {"25.25+35-80", "25.25+35-80= -19.75", false, -1, Answer::None},
    {"4*2", "4*2= 8", false, -1, Answer::None},
    {"2+3*4", "2+3*4= 20", false, -1, Answer::None},
    {"7/2", "7/2= 3", false, -1, Answer::None},
    {"7.0/2", "7.0/2= 3.50", false, -1, Answer::None},
    {"100.00/3", "100.00/3= 33.33", false, -1, Answer::None},
    {"10\r\n20\r\n30", "10+20+30= 60", false, -1, Answer::None},
    {"10+20+30= 60", "10+20+30= 60", false, -1, Answer::None},
    {"10+20+30= 60+5", "10+20+30=+60+5= 65", false, -1, Answer::None},
    {"= 3*2", "=+3*2= 6", false, -1, Answer::None},
    {"2*-3", "2*-3= -6", false, -1, Answer::None},
    {"5 --3", "5+3= 8", false, -1, Answer::None},
    {"-0.5", "-0.5= -0.50", false, -1, Answer::None},
    {"0.99-1", "0.99-1= -0.01", false, -1, Answer::None},
    {"1.234+1", "1.234+1= 2.23", false, -1, Answer::None},
    {"1,000+1", "1000+1= 1001", false, -1, Answer::None},
    {"Sum 5+3", "+5+3= 8", false, -1, Answer::None},
    {"5+", "5+= 5", false, -1, Answer::None},
    {"5/0", "5/0", true, 2, Answer::None},
    {"5*", "5*", true, 2, Answer::None},
    {"1234567890+1", "1234567890+1", true, 0, Answer::None},
    {"-123456.78", "-123456.78", true, 0, Answer::None},
    {"819200000", "819200000= 819200000", false, -1, Answer::None},
    {"900000000", "900000000= 900000000", false, -1, Answer::Ok},
    {"99999*99999", "99999*99999= 1409865409", false, -1, Answer::Ok},
    {"99999*99999", "99999*99999", true, 6, Answer::Cancel},
    {"1.50*0.03", "1.50*0.03= 0.04", false, -1, Answer::Ok},
    {"0.125*8", "0.125*8= 0.96", false, -1, Answer::None},
    {"", "", true, -1, Answer::None},
    {"abc", "", true, -1, Answer::None},
    {"= 5", "", true, -1, Answer::None},
    // Further edges.
    {"5= 2.5", "5= 5.00", false, -1, Answer::None}, // a dropped "." still means hundredths
    {"1.2.3+0", "1.2.3+0= 1.02", false, -1, Answer::None},
    {".5+0.5", ".5+0.5= 1.00", false, -1, Answer::None},
    {"5*/2", "5*/2", true, 2, Answer::None}, // an operator where a number must start
    {"5*=2", "5*", true, 2, Answer::None},
    {"-5*2", "-5*2= -10", false, -1, Answer::None},
    {"10\t20\r\n\r\n  30\r\n", "10+20+30+= 60", false, -1, Answer::None},
    {"-20+15", "-20+15= -5", false, -1, Answer::None},
    {"-1.5+1", "-1.5+1= -0.50", false, -1, Answer::None},
    {"1.001*1", "1.001*1= 1.00", false, -1, Answer::None},
    // The one quotient that does not fit in 32 bits wraps instead of stopping the program.
    {"65536*32768/-1", "65536*32768/-1= -2147483648", false, -1, Answer::Ok},
    {"-65536*32768*-1", "-65536*32768*-1= -2147483648", false, -1, Answer::None},
    {"123456789*0", "123456789*0= 0", false, -1, Answer::None},
    {"\x80\xff\xc3\xa9 5+\x01"
     "3",
     "+5+3= 8", false, -1, Answer::None},
};

TEST(Calculator, EdgeCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("before: '") + c.before + "'");
        Calculation run = CalculateOn(c.before, c.answer);
        EXPECT_EQ(After(run), c.after);
        EXPECT_EQ(!run.outcome.ok, c.beep);
        // A row with None demands silence, the others exactly one question.
        EXPECT_EQ(run.warnings, c.answer == Answer::None ? 0 : 1);
        // Compared only when the row names a position: -1 cast to size_t would be the largest
        // value.
        if (c.beep && c.selected >= 0) {
            EXPECT_EQ(run.outcome.numberStart, static_cast<size_t>(c.selected));
        }
    }
}

// The hook answers Ok, so the calculation runs on into its later overflows and could ask again;
// the count shows that it does not.
TEST(Calculator, OneWarningPerCalculation) {
    // The product overflows twice and the accumulator passes the threshold: one question.
    Calculation run = CalculateOn("99999*99999*99999+90000000*99", Answer::Ok);
    EXPECT_TRUE(run.outcome.ok);
    EXPECT_EQ(run.warnings, 1);
}

// At scale 100 the value is in hundredths: ".5" is 50 and "1.239" is 123, cut and not rounded. The
// sign survives a zero whole part, as "-0.5" gives -50, and a lone sign counts as 0. "999999999"
// would be 99999999900, which wraps to 1215752092.
TEST(Calculator, NumberValues) {
    struct V {
        const char* number;
        int32_t scale;
        int32_t value;
    } values[] = {
        {"1.239", 100, 123}, {".5", 100, 50},     {"0.5", 100, 50},
        {"-0.5", 100, -50},  {"1.2.3", 100, 102}, {"-1.05", 100, -105},
        {"+7", 1, 7},        {"-", 1, 0},         {"+", 100, 0},
        {"12", 100, 1200},   {"-.25", 100, -25},  {"999999999", 100, 1215752092},
    };
    for (const V& v : values)
        EXPECT_EQ(NumberValue(v.number, v.scale), v.value) << v.number;
}

// With twoDecimal the accumulator holds hundredths. -1 must come out as -0.01 although its whole
// part is 0 and carries no sign. INT32_MIN is an edge because its positive counterpart does not
// fit in 32 bits.
TEST(Calculator, ResultTexts) {
    char out[24];
    struct R {
        int32_t accumulator;
        bool twoDecimal;
        const char* text;
    } results[] = {
        {0, false, "= 0"},
        {-6, false, "= -6"},
        {-50, true, "= -0.50"},
        {-1, true, "= -0.01"},
        {-1975, true, "= -19.75"},
        {100, true, "= 1.00"},
        {INT32_MIN, true, "= -21474836.48"},
        {INT32_MAX, false, "= 2147483647"},
    };
    for (const R& r : results) {
        ResultText(out, r.accumulator, r.twoDecimal);
        EXPECT_STREQ(out, r.text) << r.accumulator;
    }
}

// The arguments are the accumulator, the product found, the factor and the scale. In the third row
// 150*3/100 is 4.5, cut to 4, and 0.04 divided by 0.03 gives back 1.33 instead of 1.50.
TEST(Calculator, ProductTest) {
    EXPECT_FALSE(ProductTooLarge(12, 96, 800, 100));   // exact in hundredths
    EXPECT_FALSE(ProductTooLarge(150, 149, 100, 100)); // off by one hundredth: rounding
    EXPECT_TRUE(ProductTooLarge(150, 4, 3, 100));      // 1.50 * 0.03
    EXPECT_TRUE(ProductTooLarge(99999, 1409865409, 99999, 1));
    // A zero factor cannot be divided back out of its product, so it has a row of its own.
    EXPECT_FALSE(ProductTooLarge(5, 0, 0, 1));
}

TEST(Calculator, LongAndStrangeInputStaysInItsBuffer) {
    // Digits without an operator, a flood of signs, a long column: nothing read or
    // written outside the buffer (the sanitizers watch), and the right outcome.
    Calculation digits = CalculateOn(std::string(20000, '7'));
    EXPECT_FALSE(digits.outcome.ok);
    EXPECT_EQ(digits.outcome.numberStart, 0u);
    EXPECT_EQ(digits.shown.size(), 20000u);

    // The text ends in operators with no number behind them, so it has to fail however the signs
    // are reduced.
    Calculation signs = CalculateOn(std::string(5000, '-') + "5" + std::string(3000, '*'));
    EXPECT_FALSE(signs.outcome.ok);

    std::string column;
    for (int i = 0; i < 3000; ++i)
        column += "12.5\r\n";
    Calculation sum = CalculateOn(column);
    ASSERT_TRUE(sum.outcome.ok);
    EXPECT_STREQ(sum.outcome.result, "= 37500.00");
    // Each line of 6 characters shrinks to the 5 of "12.5+": its line end becomes one plus, the
    // last line's too.
    EXPECT_EQ(sum.shown.size(), 3000u * 5);

    // The letters vanish without leaving a plus, as no blank stands before the 1; "Sum 5+3" in the
    // table does leave one.
    Calculation junk = CalculateOn(std::string(17000, 'x') + "1+2");
    EXPECT_EQ(After(junk), "1+2= 3");
}

TEST(Calculator, CleanUpGivesWay) {
    // A lambda without captures can count only in a variable like this static one, which is set to
    // 0 below so that a repeated run starts afresh.
    static int calls;
    calls = 0;
    std::string text(2000, ' ');
    std::vector<char> work(text.begin(), text.end());
    // The vector took the characters alone, so the terminator is added by hand. No spare follows
    // it: the clean-up has to manage within the text's own length.
    work.push_back(0);
    CleanUpExpression(work.data(), [] { ++calls; });
    EXPECT_GE(calls, 3);
    EXPECT_STREQ(work.data(), "+");
}

} // namespace
