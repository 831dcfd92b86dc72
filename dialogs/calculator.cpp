// The calculator's arithmetic: clean-up, expression cut, evaluation and result text.
#include "dialogs/calculator.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// The text being cleaned, with a gap at the last removal: removals near the scan cost
// no move of the whole tail, so a long column cleans in linear time.
class GapText {
  public:
    explicit GapText(char* text) : b_(text), end_(std::strlen(text)) {}
    char At(size_t i) const {
        size_t j = i < gapStart_ ? i : i + (gapEnd_ - gapStart_);
        return j < end_ ? b_[j] : 0;
    }
    void Set(size_t i, char c) { b_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)] = c; }
    void Remove(size_t i) {
        MoveGapTo(i);
        ++gapEnd_;
    }
    // Closes the gap; returns the text's length.
    size_t Close() {
        std::memmove(b_ + gapStart_, b_ + gapEnd_, end_ - gapEnd_ + 1);
        return end_ - (gapEnd_ - gapStart_);
    }

  private:
    void MoveGapTo(size_t i) {
        while (gapStart_ > i)
            b_[--gapEnd_] = b_[--gapStart_];
        while (gapStart_ < i)
            b_[gapStart_++] = b_[gapEnd_++];
    }
    char* b_;
    size_t end_; // the NUL's index in the buffer
    size_t gapStart_ = 0, gapEnd_ = 0;
};

size_t Back(size_t i, size_t by) {
    return i > by ? i - by : 0;
}

// 32-bit arithmetic that wraps, as the 16-bit program's long arithmetic did.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
int32_t Mul(int32_t a, int32_t b) {
    return Wrap(static_cast<int64_t>(a) * b);
}
// Truncates toward zero; the one quotient that does not fit (the smallest value by -1)
// wraps instead of trapping.
int32_t Div(int32_t a, int32_t b) {
    return Wrap(static_cast<int64_t>(a) / b);
}

// An optional sign, then digits up to the first other character; no digits read as 0.
int32_t ReadInteger(const char* s, size_t n) {
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint32_t v = 0;
    for (; i < n && IsDigit(s[i]); ++i)
        v = v * 10u + static_cast<uint32_t>(s[i] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

} // namespace

size_t CleanUpExpression(char* buffer, void (*giveWay)()) {
    GapText text(buffer);
    size_t i = 0;
    for (unsigned steps = 1; text.At(i) != 0; ++steps) {
        if (giveWay && steps % 502 == 0)
            giveWay();
        char c = text.At(i), n = text.At(i + 1);
        if (c == '-' && n == '+') {
            text.Remove(i + 1);
            i = Back(i, 1);
        } else if (c == '+' && n == '-') {
            text.Remove(i);
            i = Back(i, 2);
        } else if ((c == '-' || c == '+') && n == c) {
            text.Set(i, '+');
            text.Remove(i + 1);
            i = Back(i, 1);
        } else if (c == '\n' || c == '\t' || c == ' ') {
            text.Set(i, '+');
            i = Back(i, 2);
        } else if (IsDigit(c) || IsOperator(c) || c == '=' || c == '.') {
            ++i;
        } else {
            text.Remove(i);
            i = Back(i, 2);
        }
    }
    return text.Close();
}

ExpressionCut CutExpression(char* text) {
    size_t length = std::strlen(text);
    size_t last = length; // the last counting operator; length when there is none
    for (size_t p = 0; p < length; ++p)
        if (IsOperator(text[p]) && (p == 0 || text[p - 1] != '='))
            last = p;
    const char* from = last < length ? text + last : text;
    if (char* cut = std::strchr(const_cast<char*>(from), '=')) {
        *cut = 0;
        length = static_cast<size_t>(cut - text);
    }
    size_t start = 0;
    if (last < length)
        for (size_t p = last; p-- > 0;)
            if (text[p] == '=') {
                start = p + 1;
                break;
            }
    return {length, start};
}

int32_t NumberValue(const char* number, int32_t scale) {
    size_t n = std::strlen(number);
    const char* dot = std::strchr(number, '.');
    size_t integerLength = dot ? static_cast<size_t>(dot - number) : n;
    bool negative = integerLength > 0 && number[0] == '-';
    int32_t v = Mul(ReadInteger(number, integerLength), scale);
    if (scale == 100 && dot) {
        const char* fraction = dot + 1;
        size_t fractionLength = std::strlen(fraction);
        int32_t f = ReadInteger(fraction, fractionLength < 2 ? fractionLength : 2);
        if (fractionLength == 1)
            f = Mul(f, 10);
        v = (v < 0 || (v == 0 && negative)) ? Wrap(int64_t{v} - f) : Wrap(int64_t{v} + f);
    }
    return v;
}

bool ProductTooLarge(int32_t old, int32_t product, int32_t v, int32_t scale) {
    if (v == 0)
        return false;
    int32_t r = Div(Mul(product, scale), v);
    if (r == 0 || r == old)
        return false;
    if (scale == 100) {
        int32_t difference = Wrap(int64_t{old} - r);
        if (difference == 1 || difference == -1)
            return false;
    }
    return true;
}

void ResultText(char* out, int32_t accumulator, bool twoDecimal) {
    if (!twoDecimal) {
        std::snprintf(out, 24, "= %ld", static_cast<long>(accumulator));
        return;
    }
    int32_t whole = accumulator / 100;
    int32_t hundredths = accumulator - 100 * whole;
    if (hundredths < 0)
        hundredths = -hundredths;
    std::snprintf(out, 24, accumulator < 0 && whole == 0 ? "= -%ld.%02ld" : "= %ld.%02ld",
                  static_cast<long>(whole), static_cast<long>(hundredths));
}

namespace {

struct Evaluation {
    int32_t scale;
    const CalculationHooks& hooks;
    int32_t accumulator = 0;
    bool warned = false;

    // Applies one number; false when the evaluation fails.
    bool Apply(const char* number, char pending) {
        int32_t v = NumberValue(number, scale);
        bool tooLarge = false;
        switch (pending) {
        case '*': {
            int32_t old = accumulator;
            accumulator = Div(Mul(accumulator, v), scale);
            tooLarge = ProductTooLarge(old, accumulator, v, scale);
            break;
        }
        case '/':
            if (v == 0)
                return false;
            accumulator = Div(Mul(accumulator, scale), v);
            break;
        default: // "+", "-" (already the sign of v) or none
            accumulator = Wrap(int64_t{accumulator} + v);
            break;
        }
        if (!warned && (tooLarge || accumulator > CALC_WARNING_THRESHOLD)) {
            warned = true;
            if (hooks.warn && !hooks.warn(hooks.context))
                return false;
        }
        return true;
    }
};

} // namespace

CalculationOutcome Calculate(char* work, const CalculationHooks& hooks, void (*giveWay)()) {
    CalculationOutcome outcome;
    CleanUpExpression(work, giveWay);
    bool twoDecimal = std::strchr(work, '.') != nullptr;
    ExpressionCut cut = CutExpression(work);
    outcome.length = cut.length;
    if (hooks.show)
        hooks.show(hooks.context, work);
    // CR LF ends the last number.
    std::memcpy(work + cut.length, "\r\n", 3);

    Evaluation e{twoDecimal ? 100 : 1, hooks};
    char* t = work;
    size_t numberStart = cut.start, scan = cut.start;
    char pending = 0, ending = 0;
    bool ok = false;
    while (true) {
        if (IsOperator(t[numberStart]) && !pending) {
            pending = t[numberStart];
            if (pending == '*' || pending == '/')
                t[numberStart++] = 0; // a "+" or "-" stays as the number's sign
            ++scan;
        }
        if (IsOperator(t[scan]) && !ending) {
            ending = t[scan];
            t[scan] = 0;
        }
        if (static_cast<signed char>(t[scan]) < 0x20)
            t[scan] = 0;
        if (t[scan] == 0) {
            char first = t[numberStart];
            if (first == 0)
                break;
            size_t length = scan - numberStart;
            if (!(first == '+' || first == '-' || first == '.' || IsDigit(first)) ||
                length > CALC_NUMBER_LIMIT) {
                ok = false;
                break;
            }
            ok = true;
            // The number is copied out as the scratch buffer held it; its length is
            // bounded above, so the copy never passes the buffer.
            char number[CALC_NUMBER_LIMIT + 1];
            std::memcpy(number, t + numberStart, length);
            number[length] = 0;
            if (!e.Apply(number, pending)) {
                ok = false;
                break;
            }
            numberStart = scan;
            t[scan] = ending;
            pending = ending = 0;
        }
        if (t[++scan] == 0)
            break;
    }
    outcome.ok = ok;
    outcome.numberStart = numberStart;
    outcome.accumulator = e.accumulator;
    if (ok)
        ResultText(outcome.result, e.accumulator, twoDecimal);
    return outcome;
}
