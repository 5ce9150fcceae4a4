/*
 * Checks and reads the whole numbers typed into the input dialogs. parse trims spaces and tabs,
 * takes one optional sign and decimal digits, and accepts only values that fit 32 bits. textState
 * first lets through texts that may still become a number, then ranks a parsed value against the
 * bounds. ZTNumberValidator applies textState with its stored bounds, and numberFromText reads the
 * final text, with 0 for anything unparseable.
 */
#include "dialogs/NumberEntry.h"

#include <cstdint>

namespace numberentry {
namespace {

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; other whitespace makes the text no number.
    return c == u' ' || c == u'\t';
}

// A signed decimal integer between optional blanks that fits 32 bits; nothing otherwise.
std::optional<long> parse(const QString& text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    // At most one sign is taken; "--5" fails on its second minus.
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == end)
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // The callers keep the value in 32 bits: a longer number must not wrap there.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    // The loop bound admits 2147483648 so that "-2147483648" yields INT32_MIN, while "2147483648"
    // is rejected just below.
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return std::nullopt;
    return long(value);
}

bool mayBecomeNumber(const QString& text)
{
    // Only spaces count here, around at most one minus, so "", "  " and " - " are true while "-5"
    // is false.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && text[i] == u'-')
        ++i;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i == text.size();
}

} // namespace

QValidator::State textState(const QString& text, long minimum, long maximum)
{
    // This runs first because parse rejects these partial texts, which would otherwise be Invalid.
    if (mayBecomeNumber(text))
        return QValidator::Intermediate;
    const auto value = parse(text);
    if (!value)
        return QValidator::Invalid;
    // Out of range stays Intermediate so a number can be typed through smaller values: with
    // minimum 10, typing "1" is allowed on the way to "15".
    return *value < minimum || *value > maximum ? QValidator::Intermediate : QValidator::Acceptable;
}

long numberFromText(const QString& text)
{
    return parse(text).value_or(0);
}

std::optional<long> acceptedCount(int dialogResult, long value)
{
    // The value must be at least 1 even when the dialog was accepted.
    if (dialogResult != QDialog::Accepted || value < 1)
        return std::nullopt;
    return value;
}

} // namespace numberentry

ZTNumberValidator::ZTNumberValidator(long minimum, long maximum, QObject* parent)
    : QValidator(parent)
    , lo(minimum)
    , hi(maximum)
{
}

QValidator::State ZTNumberValidator::validate(QString& input, int&) const
{
    // The cursor position is not used, and the input is never changed.
    return numberentry::textState(input, lo, hi);
}
