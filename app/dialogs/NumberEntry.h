// Whole numbers typed into the input dialogs: what the entry admits while typing and what the
// dialog reads back from it.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>
#include <QValidator>

namespace numberentry {

// The state of an entry's text. Blanks, a lone minus sign or nothing at all may still become a
// number (Intermediate). A decimal number with optional surrounding blanks and an optional sign
// is Acceptable within minimum..maximum and Intermediate outside, so a number out of range can
// still be typed. Everything else, including a number that does not fit 32 bits, is Invalid.
QValidator::State textState(const QString& text, long minimum, long maximum);

// The entry's text as a number: optional surrounding blanks and an optional sign around a
// decimal integer; an empty text or one that is no number reads as 0. No range check.
long numberFromText(const QString& text);

// What a count asked for with a number dialog (repeats, volume, frames per second) changes:
// the number when the dialog was accepted and it is at least 1; nothing after Cancel, for an
// empty entry, 0 or a negative number, which no count can be.
std::optional<long> acceptedCount(int dialogResult, long value);

} // namespace numberentry

// The validator the input dialogs put on their number entries.
class ZTNumberValidator : public QValidator {
    Q_OBJECT
public:
    ZTNumberValidator(long minimum, long maximum, QObject* parent);

    State validate(QString& input, int& pos) const override;

    long bottom() const { return lo; }
    long top() const { return hi; }

private:
    long lo;
    long hi;
};
