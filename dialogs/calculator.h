// The editor's calculator: integer or two-decimal arithmetic, strictly left to right,
// over a text that may hold anything. Pure functions: the editor hands in its text and
// two hooks, and puts the outcome into its controls.
#pragma once

#include <cstddef>
#include <cstdint>

// A number has at most this many characters, sign and "." included.
constexpr int CALC_NUMBER_LIMIT = 9;
// Above this the accumulator draws the warning (8192000.00 in two-decimal mode).
constexpr int32_t CALC_WARNING_THRESHOLD = 819200000;
// Room the work buffer needs beyond the text itself (CR LF, the NUL, the result).
constexpr size_t CALC_BUFFER_SPARE = 32;

// Rewrites text (NUL-terminated) in place so that only digits and "+-*/=." remain:
// blanks and line breaks become "+", runs of signs collapse, everything else goes.
// giveWay (when given) is called every 502 steps. Returns the new length.
size_t CleanUpExpression(char* text, void (*giveWay)() = nullptr);

struct ExpressionCut {
    size_t length; // the text's length after the cut
    size_t start;  // where the expression to evaluate begins
};
// Drops an old result ("= 60" with nothing behind it) and finds where the expression
// starts: after the "=" in front of the last operator that counts.
ExpressionCut CutExpression(char* text);

// The value of one number (at most CALC_NUMBER_LIMIT characters, NUL-terminated), in
// units (scale 1) or hundredths (scale 100). Wraps at 32 bits.
int32_t NumberValue(const char* number, int32_t scale);

// The product test of a multiplication: old is the accumulator before it, product the
// accumulator after it, v the multiplier. True when the product overflowed.
bool ProductTooLarge(int32_t old, int32_t product, int32_t v, int32_t scale);

// "= %ld", or "= %ld.%02ld" in two-decimal mode; out holds at least 24 bytes.
void ResultText(char* out, int32_t accumulator, bool twoDecimal);

struct CalculationHooks {
    void* context = nullptr;
    // The cleaned and cut text, which the user sees from now on (also after a failure).
    void (*show)(void* context, const char* text) = nullptr;
    // The "Intermediate result too large" question: true to go on (OK), false to stop.
    bool (*warn)(void* context) = nullptr;
};

struct CalculationOutcome {
    bool ok = false;
    size_t length = 0;      // the length of the shown text
    size_t numberStart = 0; // on failure: the position of the current number's start
    int32_t accumulator = 0;
    char result[24] = {}; // the result text when ok
};

// The whole calculation on a work buffer holding the editor's text. The buffer needs
// CALC_BUFFER_SPARE bytes beyond the text; its contents are used up.
CalculationOutcome Calculate(char* work, const CalculationHooks& hooks,
                             void (*giveWay)() = nullptr);
