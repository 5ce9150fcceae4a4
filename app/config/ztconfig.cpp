/*
 * Keeps settings in an INI-like text file: "[group]" headers, "key=value" lines and "#" comment
 * lines. The constructor creates the file when it is missing and parses it into groups, each a
 * dictionary of entries. Readers look in the current group set by setGroup, trying the localised
 * key first, and convert the text to numbers, fonts, rectangles, colours or lists. Writers change
 * entries in memory and mark them dirty. sync, also run by the destructor unless read-only,
 * rebuilds the whole text in fileContent and replaces the file whole. A failure recorded while
 * reading blocks every later write to the store's own file.
 */
#include "config/ztconfig.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"
#include "config/FileReplace.h"

namespace {

// One QString character per byte; keeps the difference between a null and an empty text.
QString fromBytes(const QByteArray& bytes)
{
    // A null input gives a null QString. hasKey depends on this, since a null read means no entry.
    if (bytes.isNull())
        return QString();
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QString fromBytes(const char* text)
{
    return text ? QString::fromLatin1(text, qsizetype(std::strlen(text))) : QString();
}

// Matches what the C locale's isspace accepts, without depending on the current locale.
bool isBlank(char c)
{
    // The C locale's white space; bytes 0x85 and 0xA0 are data.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Strips the blanks at both ends: "  42\t" gives "42".
QByteArray trimmed(const QByteArray& b)
{
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from]))
        ++from;
    while (to > from && isBlank(b[to - 1]))
        --to;
    return b.mid(from, to - from);
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Resolves the escapes of a value as read from the file.
QByteArray printableToString(const QByteArray& in)
{
    // With no backslash there is nothing to resolve, so the input comes back unchanged.
    if (!in.contains('\\'))
        return in;
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A single backslash at the very end is kept as it is.
        if (c != '\\' || i + 1 == in.size()) {
            out += c;
            continue;
        }
        const char next = in[++i];
        switch (next) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps its backslash: "\q" stays "\q". That is why stringToPrintable
        // only needs to escape the four bytes it handles.
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

// The inverse of printableToString for the bytes it changes, so a value comes back as written.
QByteArray stringToPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (const char c : in) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Values from the environment are expanded in turn, but a variable met again inside its own
// value stays as written, and the whole expansion produces at most this many bytes, so every
// read ends however the variables refer to each other.
constexpr qsizetype kExpansionBudget = qsizetype(1) << 20;
// Nesting limit for variables inside variables.
constexpr int kMaxExpansionDepth = 32;

// "$$" gives "$", and a lone "$" at the end stays. "$NAME" takes ASCII letters and digits as the
// name; an unset variable, or a "$" before some other byte, disappears. A name already being
// expanded, or one past the depth limit, is copied literally. For example, HOME=/home/u turns
// "$HOME/x" into "/home/u/x". A variable A whose value is "$A" yields "$A".
QByteArray expandDollars(const QByteArray& in, QList<QByteArray>& chain, qsizetype& budget)
{
    QByteArray out;
    qsizetype i = 0;
    const auto append = [&](const QByteArray& bytes) {
        out += bytes;
        budget -= bytes.size();
    };
    while (i < in.size()) {
        const qsizetype dollar = in.indexOf('$', i);
        // Once the budget is spent, the rest is copied without expansion and without being
        // counted.
        if (dollar < 0 || budget <= 0) {
            out += in.mid(i);
            break;
        }
        append(in.mid(i, dollar - i));
        if (dollar + 1 >= in.size()) {
            append("$");
            break;
        }
        if (in[dollar + 1] == '$') {
            append("$");
            i = dollar + 2;
            continue;
        }
        qsizetype end = dollar + 1;
        while (end < in.size() && isAsciiAlnum(in[end]))
            ++end;
        const QByteArray name = in.mid(dollar + 1, end - dollar - 1);
        i = end;
        const char* value = name.isEmpty() ? nullptr : std::getenv(name.constData());
        if (!value)
            continue;
        // If X holds "a$Xb", then "$X" gives "a$Xb": the inner reference stays as written.
        if (chain.contains(name) || chain.size() >= kMaxExpansionDepth) {
            append(in.mid(dollar, end - dollar));
            continue;
        }
        chain.append(name);
        append(expandDollars(QByteArray(value), chain, budget));
        chain.removeLast();
    }
    return out;
}

// Expands through Latin-1 bytes, one byte per character.
QString expandDollars(const QString& text)
{
    QList<QByteArray> chain;
    qsizetype budget = kExpansionBudget;
    QByteArray expanded = expandDollars(text.toLatin1(), chain, budget);
    // For example, "$UNSET" expands to nothing, yet hasKey still sees the entry.
    if (expanded.isNull())
        expanded = ""; // a present value stays present when it expands to nothing
    return fromBytes(expanded);
}

// QString's number readers, but blanks around the digits are allowed as they always were.
QString forNumber(const QString& text)
{
    // The text is trimmed first, so "  7 " parses as 7.
    return fromBytes(trimmed(text.toLatin1()));
}

// Text that does not parse gives 0: " 12 " gives 12, but "12px" gives 0.
int toInt(const QString& text)
{
    bool ok = false;
    const int v = forNumber(text).toInt(&ok);
    return ok ? v : 0;
}

// The font file stores the old 0..99 weight scale; the toolkit now uses 100..900.
constexpr int kWeights[][2] = {
    {0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},
    {50, QFont::Normal}, {57, QFont::Medium},     {63, QFont::DemiBold},
    {75, QFont::Bold},   {81, QFont::ExtraBold},  {87, QFont::Black},
};

// `from` picks the column to match: 0 maps the old scale to the toolkit's, 1 maps back. On a tie
// the earlier row wins, since only a strictly smaller distance replaces it. Old 60 lies 3 from
// both 57 and 63 and becomes Medium. Old 99 becomes Black. QFont::Bold becomes 75.
int nearestWeight(long long weight, int from)
{
    int best = kWeights[0][1 - from];
    long long bestDistance = LLONG_MAX;
    for (const auto& pair : kWeights) {
        const long long distance = qAbs(pair[from] - weight);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = pair[1 - from];
        }
    }
    return best;
}

int legacyToWeight(unsigned legacy) { return nearestWeight(legacy, 0); }
int weightToLegacy(int weight) { return nearestWeight(weight, 1); }

// Coordinates of rectangles, points and sizes, each item read as an int.
void toInts(const QStringList& items, int* out)
{
    // `out` needs room for items.size() values; each caller first checks the count returned by
    // readListEntry.
    for (qsizetype i = 0; i < items.size(); ++i)
        out[i] = toInt(items[i]);
}

} // namespace

// A store that can write, the same as passing readOnly = false.
QConfig::QConfig(const char* fileName) : QObject(nullptr)
{
    init(fileName, false);
}

QConfig::QConfig(const char* fileName, bool readOnly) : QObject(nullptr)
{
    init(fileName, readOnly);
}

// The default group always exists, even with no file. A null or empty name gives a store kept only
// in memory: parsing and sync then do nothing.
void QConfig::init(const char* fileName, bool readOnly)
{
    m_state = std::make_unique<QConfigState>();
    m_state->group = QString::fromLatin1(kDefaultGroup);
    m_state->readOnly = readOnly;
    m_state->groups.insert(m_state->group, std::make_unique<QEntryDict>());
    if (fileName && *fileName) {
        m_state->fileName = fromBytes(fileName);
        struct stat info {};
        // When stat fails on a writable store, an empty file is created (0666 less the umask).
        // O_CREAT without O_EXCL leaves an existing file untouched, and the descriptor closes when
        // `made` goes out of scope.
        if (!readOnly && ::stat(fileName, &info) != 0) {
            const zt::FileDescriptor made(::open(fileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        }
    }
    QConfig::parseConfigFiles();
}

// sync's result is dropped; a failed write was already reported by writeConfigFile.
QConfig::~QConfig()
{
    if (!m_state->readOnly)
        QConfig::sync();
}

void QConfig::parseConfigFiles()
{
    // Cleared first, so a later successful reparse lifts the block on writing.
    m_readFailure.clear();
    if (m_state->fileName.isEmpty())
        return;
    const QByteArray path = m_state->fileName.toLatin1();
    // Only a plain file: a pipe or a device here could block or never end (hence no waiting in
    // open). It is opened for reading even for a writable store, so a file the user made
    // read-only still gives its settings (writeConfigFile then leaves it alone).
    zt::FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        // A file that is not there has nothing to lose; any other one is kept from being
        // replaced by a store that never saw its settings.
        if (errno != ENOENT)
            m_readFailure = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat info {};
    QFile file;
    // A failed fstat or a file that is not a regular file records a failure and blocks writing.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_readFailure = QStringLiteral("not a regular file");
        return;
    }
    // If QFile refuses the descriptor, `fd` still owns it and closes it on return.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        m_readFailure = file.errorString();
        return;
    }
    fd.release(); // the file closes it now
    parseOneConfigFile(file, nullptr, false);
    // An error after a partial read still blocks writing, so the partly read settings cannot
    // overwrite the full file.
    if (file.error() != QFileDevice::NoError)
        m_readFailure = file.errorString();
    file.close();
}

// Entries before any header go to the default group. A header is "[name]"; text after "]" is
// ignored, and "[]" names an empty group. A line starting with "[" but lacking "]" is read as an
// entry if it holds "=". "#" marks a comment only in the very first column.
void QConfig::parseOneConfigFile(QFile& file, QGroupDict* target, bool global)
{
    if (!file.isOpen())
        return;
    QGroupDict& groups = target ? *target : m_state->groups;
    const QString defaultName = QString::fromLatin1(kDefaultGroup);
    QEntryDict* current = nullptr;
    if (auto* found = groups.find(defaultName))
        current = found->get();
    else
        current = groups.insert(defaultName, std::make_unique<QEntryDict>()).get();

    // The whole file as bytes: lines are split at line feeds only, and a last line without one
    // counts like any other.
    file.seek(0);
    // Because lines split at "\n" only, a "\r" from CRLF line ends stays in the line until
    // trimming removes it.
    const QByteArray content = file.readAll();
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArray line = content.mid(start, end - start);
        start = end + 1;

        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']', 1);
            if (close >= 1) {
                const QString name = fromBytes(line.mid(1, close - 1));
                if (auto* found = groups.find(name))
                    current = found->get();
                else
                    current = groups.insert(name, std::make_unique<QEntryDict>()).get();
                continue;
            }
        }
        if (line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        QEntryDictEntry entry;
        // Escapes are resolved before trimming, so an escaped tab or newline at either end of a
        // value is trimmed away as well.
        entry.value = fromBytes(trimmed(printableToString(line.mid(equals + 1))));
        entry.global = global;
        current->insert(fromBytes(trimmed(line.left(equals))), std::move(entry));
    }
}

// Writes the header line, then the default group's entries with no header, then each other group
// under "[name]".
QByteArray QConfig::fileContent() const
{
    const QString defaultName = QString::fromLatin1(kDefaultGroup);
    const QString localeSuffix = QLatin1Char('[') + m_state->localeText + QLatin1Char(']');

    QByteArray out = kHeader;
    out += '\n';
    // A localised entry whose key does not already end in "]" gets "[locale]" appended. The "["
    // and "#" guard below matches the parser's trimming and its first-column comment rule.
    const auto writeEntries = [&](const QEntryDict& dict) {
        for (const auto& item : dict.items()) {
            QByteArray key = item.key.toLatin1();
            if (item.value.localised && !key.endsWith(']'))
                key += localeSuffix.toLatin1();
            // A key holding "=" or a line break could not be read back as the same key, and
            // would break the file; nothing in the program makes one.
            if (key.contains('=') || key.contains('\n')) {
                qWarning("QConfig: key not written: %s", key.constData());
                continue;
            }
            // Read back, such a line would be a comment or a group; a blank in front keeps it
            // an entry and is trimmed away again.
            if (key.startsWith('#') || key.startsWith('['))
                out += ' ';
            out += key;
            out += '=';
            // Escaped, so a value holding a newline stays on one line: a value with a newline in
            // it is written as "\n" and read back whole.
            out += stringToPrintable(item.value.value.toLatin1());
            out += '\n';
        }
    };

    for (const auto& group : m_state->groups.items())
        if (group.key == defaultName)
            writeEntries(*group.value);
    for (const auto& group : m_state->groups.items()) {
        if (group.key == defaultName)
            continue;
        const QByteArray name = group.key.toLatin1();
        // A name with "]" or a newline would read back wrong, so that group is dropped from the
        // text with a warning.
        if (name.contains(']') || name.contains('\n')) {
            qWarning("QConfig: group not written: %s", name.constData());
            continue;
        }
        out += '[';
        out += name;
        out += "]\n";
        writeEntries(*group.value);
    }
    return out;
}

bool QConfig::writeConfigFile(QFile& file, bool /*global*/)
{
    // A read-only store counts as written successfully without touching anything.
    if (m_state->readOnly)
        return true;
    if (file.fileName().isEmpty())
        return false;
    if (file.isOpen())
        file.close();
    // The store's own file by its bytes; a name given otherwise as the toolkit encodes it.
    const QByteArray own = m_state->fileName.toLatin1();
    // The store's own file is matched by its stored bytes, so its name is not re-encoded.
    const QByteArray path = file.fileName() == QFile::decodeName(own) ? own : QFile::encodeName(file.fileName());

    // A file whose settings could not be read would lose them all to the defaults: it is left
    // as it is. Said on the console (the message handler shows no warnings), once.
    if (path == own && !m_readFailure.isNull()) {
        // Printed once for each store, but every later attempt still returns false.
        if (!m_toldReadFailure)
            std::fprintf(stderr, "zoetra: the settings file %s could not be read (%s); it is left as it is and "
                                 "the settings are not saved\n",
                         path.constData(), qPrintable(m_readFailure));
        m_toldReadFailure = true;
        return false;
    }
    // A read-only file is left alone (the writer refuses it), also when root runs the program.
    QString error;
    // Follows symbolic links by default, so a linked settings file stays a link and its target
    // gets the content.
    if (!zt::replaceFileContent(path, fileContent(), &error)) {
        qWarning("QConfig: cannot write %s: %s, settings not saved", path.constData(), qPrintable(error));
        return false;
    }
    return true;
}

// Writes the whole store every time, whether or not any entry is dirty.
bool QConfig::sync()
{
    if (m_state->readOnly || m_state->fileName.isEmpty())
        return true;
    QFile file(QFile::decodeName(m_state->fileName.toLatin1()));
    return writeConfigFile(file, false);
}

// Only clears the change flags, and per-entry dirty flags when `deep` is set. No value goes back
// to what it was.
void QConfig::rollback(bool deep)
{
    m_state->changed = false;
    if (!deep)
        return;
    for (auto& group : m_state->groups.items())
        for (auto& item : group.value->items())
            item.value.dirty = false;
}

// Drops every group, unsaved changes included, then reads the file again. The current group name
// is kept.
void QConfig::reparseConfiguration()
{
    m_state->groups.clear();
    m_state->groups.insert(QString::fromLatin1(kDefaultGroup), std::make_unique<QEntryDict>());
    parseConfigFiles();
}

// A null name selects the default group.
void QConfig::setGroup(const char* group)
{
    m_state->group = group ? fromBytes(group) : QString::fromLatin1(kDefaultGroup);
}

// The default group reads as "". Any other name points into m_groupBytes and stays valid only
// until the next call.
const char* QConfig::group() const
{
    if (m_state->group == QLatin1StringView(kDefaultGroup))
        return "";
    m_groupBytes = m_state->group.toLatin1();
    return m_groupBytes.constData();
}

// For example "Name" with locale text "de" gives "Name[de]".
QString QConfig::localisedKey(const QString& key) const
{
    return key + QLatin1Char('[') + m_state->localeText + QLatin1Char(']');
}

// Reads with a null default, so a null result means only that no entry exists.
bool QConfig::hasKey(const char* key) const
{
    return !readEntry(key).isNull();
}

// Looks only in the current group: first the localised form of the key, then the plain key, and
// otherwise the default. Dollar expansion, when on, applies to the default too.
QString QConfig::readEntry(const char* key, const char* defaultValue) const
{
    QString result;
    bool found = false;
    if (key) {
        if (const auto* group = m_state->groups.find(m_state->group)) {
            const QString k = fromBytes(key);
            const QEntryDictEntry* entry = (*group)->find(localisedKey(k));
            if (!entry)
                entry = (*group)->find(k);
            if (entry) {
                result = entry->value;
                found = true;
            }
        }
    }
    if (!found)
        result = fromBytes(defaultValue);
    if (m_state->dollarExpansion && result.contains(QLatin1Char('$')))
        return expandDollars(result);
    return result;
}

// Only an absent key gives the default. "true" and "on" give 1, and other text that is not a
// number, "false" included, gives 0.
int QConfig::readNumEntry(const char* key, int defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    if (text == QLatin1StringView("true") || text == QLatin1StringView("on"))
        return 1;
    return toInt(text);
}

// Text that does not parse gives 0, not the default; the same holds for the long and double
// readers below.
unsigned int QConfig::readUnsignedNumEntry(const char* key, unsigned int defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    bool ok = false;
    const unsigned int v = forNumber(text).toUInt(&ok);
    return ok ? v : 0;
}

long QConfig::readLongNumEntry(const char* key, long defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    bool ok = false;
    const long v = forNumber(text).toLong(&ok);
    return ok ? v : 0;
}

unsigned long QConfig::readUnsignedLongNumEntry(const char* key, unsigned long defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    bool ok = false;
    const unsigned long v = forNumber(text).toULong(&ok);
    return ok ? v : 0;
}

double QConfig::readDoubleNumEntry(const char* key, double defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    bool ok = false;
    const double v = forNumber(text).toDouble(&ok);
    return ok ? v : 0.0;
}

// "true", "on" and non-zero numbers are true. Any other text, "yes" included, is false.
bool QConfig::readBoolEntry(const char* key, bool defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue;
    if (text == QLatin1StringView("true") || text == QLatin1StringView("on"))
        return true;
    return toInt(text) != 0;
}

// Reads the format family,points,hint,charset,weight,flags. "Sans,10,5,default,75,1" gives Sans at
// 10 points with hint 5, Bold and italic. A missing comma returns the default if there is one,
// else the font as far as it got.
QFont QConfig::readFontEntry(const char* key, const QFont* defaultValue) const
{
    const QString text = readEntry(key);
    if (text.isNull())
        return defaultValue ? *defaultValue : QFont();

    const QByteArray bytes = text.toLatin1();
    QFont font;
    // Each step needs the comma that ends its field; without it the font is given up.
    const auto incomplete = [&] { return defaultValue ? *defaultValue : font; };
    // Moves past each comma as a field is taken.
    qsizetype pos = 0;
    const auto nextField = [&](QByteArray* field) {
        const qsizetype comma = bytes.indexOf(',', pos);
        if (comma < 0)
            return false;
        *field = bytes.mid(pos, comma - pos);
        pos = comma + 1;
        return true;
    };
    const auto toUInt = [](const QByteArray& field, bool* ok) {
        return forNumber(fromBytes(field)).toUInt(ok);
    };

    QByteArray field;
    if (!nextField(&field))
        return incomplete();
    // Family names are kept in UTF-8, the form the toolkit gives them in today.
    font.setFamily(QString::fromUtf8(field));
    if (!nextField(&field))
        return incomplete();
    font.setPointSize(toInt(fromBytes(field)));
    if (!nextField(&field))
        return incomplete();
    bool ok = false;
    const unsigned hint = toUInt(field, &ok);
    if (hint <= unsigned(QFont::Fantasy))
        font.setStyleHint(QFont::StyleHint(hint));
    // The character set of the fourth field has no counterpart any more.
    if (!nextField(&field))
        return incomplete();
    // The fifth field is the weight on the old 0..99 scale.
    if (!nextField(&field))
        return incomplete();
    font.setWeight(QFont::Weight(legacyToWeight(toUInt(field, &ok))));
    // Everything after the fifth comma. An empty rest fails to parse and gives 0, so no flags are
    // set.
    const unsigned flags = toUInt(bytes.mid(pos), &ok);
    font.setItalic(flags & 1);
    font.setUnderline(flags & 2);
    font.setStrikeOut(flags & 4);
    font.setFixedPitch(flags & 8);
    // 32, raw mode, has no counterpart any more.
    return font;
}

// Stored as x,y,width,height. "10,20,100,50" gives left 10, top 20, right 109, bottom 69. An
// absent key gives the default, but a count other than four gives a null rectangle.
QRect QConfig::readRectEntry(const char* key, const QRect* defaultValue) const
{
    QStringList items;
    if (!hasKey(key))
        return defaultValue ? *defaultValue : QRect();
    if (readListEntry(key, items, ',') != 4)
        return QRect();
    int v[4];
    toInts(items, v);
    // right = x + width - 1 must fit an int.
    const long long right = (long long)v[0] + v[2] - 1;
    // A corner that would overflow an int gives a null rectangle.
    const long long bottom = (long long)v[1] + v[3] - 1;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX)
        return QRect();
    return QRect(QPoint(v[0], v[1]), QPoint(int(right), int(bottom)));
}

QPoint QConfig::readPointEntry(const char* key, const QPoint* defaultValue) const
{
    QStringList items;
    if (!hasKey(key))
        return defaultValue ? *defaultValue : QPoint();
    // A count other than two gives a null point, not the default; the same holds for sizes.
    if (readListEntry(key, items, ',') != 2)
        return QPoint();
    int v[2];
    toInts(items, v);
    return QPoint(v[0], v[1]);
}

QSize QConfig::readSizeEntry(const char* key, const QSize* defaultValue) const
{
    QStringList items;
    if (!hasKey(key))
        return defaultValue ? *defaultValue : QSize();
    if (readListEntry(key, items, ',') != 2)
        return QSize();
    int v[2];
    toInts(items, v);
    return QSize(v[0], v[1]);
}

// "#rrggbb" goes to QColor::fromString. Otherwise it takes "r,g,b", the form writeEntry uses.
// Empty text or fewer than two commas gives the fallback.
QColor QConfig::readColorEntry(const char* key, const QColor* defaultValue) const
{
    const QString text = readEntry(key);
    const QColor fallback = defaultValue ? *defaultValue : QColor();
    if (text.isEmpty())
        return fallback;
    if (text.startsWith(QLatin1Char('#')))
        return QColor::fromString(text);
    const qsizetype first = text.indexOf(QLatin1Char(','));
    if (first < 0)
        return fallback;
    const qsizetype second = text.indexOf(QLatin1Char(','), first + 1);
    if (second < 0)
        return fallback;
    QColor color;
    color.setRgb(toInt(text.left(first)), toInt(text.mid(first + 1, second - first - 1)),
                 toInt(text.mid(second + 1)));
    return color;
}

// A backslash takes the next byte literally, and the separator ends an item. "a,b\,c," gives
// ["a","b,c"]. An absent or empty value returns 0 and leaves `list` as it was.
int QConfig::readListEntry(const char* key, QStringList& list, char separator) const
{
    if (!hasKey(key))
        return 0;
    const QByteArray text = readEntry(key).toLatin1();
    if (text.isEmpty())
        return 0;
    list.clear();
    QByteArray item;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 < text.size())
                item += text[++i];
        } else if (c == separator) {
            list.append(fromBytes(item.isNull() ? QByteArray("") : item));
            item.clear();
        } else {
            item += c;
        }
    }
    // A separator as the very last byte ends the list, escaped or not.
    if (text.back() != separator)
        list.append(fromBytes(item.isNull() ? QByteArray("") : item));
    return int(list.size());
}

// Creates the current group if it is missing. Replacing an entry returns its old value; a new
// entry returns a null string. A write that is not persistent does not clear a dirty flag set
// earlier.
QString QConfig::writeText(const QString& key, const QString& value, bool persistent, bool global,
                           bool localised)
{
    QEntryDict* group = nullptr;
    if (auto* found = m_state->groups.find(m_state->group))
        group = found->get();
    else
        group = m_state->groups.insert(m_state->group, std::make_unique<QEntryDict>()).get();

    const QString storedKey = localised ? localisedKey(key) : key;
    if (QEntryDictEntry* entry = group->find(storedKey)) {
        QString old = entry->value;
        entry->value = value;
        entry->global = global;
        entry->localised = localised;
        if (persistent) {
            entry->dirty = true;
            m_state->changed = true;
        }
        return old;
    }
    QEntryDictEntry entry;
    entry.value = value;
    entry.global = global;
    entry.localised = localised;
    entry.dirty = persistent;
    group->insert(storedKey, std::move(entry));
    if (persistent)
        m_state->changed = true;
    return QString();
}

QString QConfig::writeEntry(const char* key, const char* value, bool persistent, bool global,
                            bool localised)
{
    if (!key)
        return QString();
    return writeText(fromBytes(key), fromBytes(value), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, const QByteArray& value, bool persistent, bool global,
                            bool localised)
{
    if (!key)
        return QString();
    return writeText(fromBytes(key), fromBytes(value), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, int value, bool persistent, bool global, bool localised)
{
    // Numbers and booleans all become text through the byte-array overload.
    return writeEntry(key, long(value), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, unsigned int value, bool persistent, bool global,
                            bool localised)
{
    return writeEntry(key, static_cast<unsigned long>(value), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, long value, bool persistent, bool global, bool localised)
{
    return writeEntry(key, QByteArray::number(qlonglong(value)), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, unsigned long value, bool persistent, bool global,
                            bool localised)
{
    return writeEntry(key, QByteArray::number(qulonglong(value)), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, double value, bool persistent, bool global, bool localised)
{
    // Six significant digits: 3.14159265 is stored as "3.14159".
    return writeEntry(key, QString::number(value, 'g', 6).toLatin1(), persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, bool value, bool persistent, bool global, bool localised)
{
    return writeEntry(key, value ? "true" : "false", persistent, global, localised);
}

QString QConfig::writeEntry(const char* key, const QFont& value, bool persistent, bool global,
                            bool localised)
{
    // Mirrors readFontEntry: the fourth field is the literal "default", and the weight goes back
    // to the old scale, QFont::Bold as 75.
    const int flags = (value.italic() ? 1 : 0) | (value.underline() ? 2 : 0) |
                      (value.strikeOut() ? 4 : 0) | (value.fixedPitch() ? 8 : 0);
    QByteArray text = value.family().toUtf8();
    text += ',' + QByteArray::number(value.pointSize());
    text += ',' + QByteArray::number(int(value.styleHint()));
    text += ",default";
    text += ',' + QByteArray::number(weightToLegacy(value.weight()));
    text += ',' + QByteArray::number(flags);
    return writeEntry(key, text, persistent, global, localised);
}

void QConfig::writeEntry(const char* key, const QColor& value, bool persistent, bool global,
                         bool localised)
{
    const QByteArray text = QByteArray::number(value.red()) + ',' + QByteArray::number(value.green()) +
                            ',' + QByteArray::number(value.blue());
    writeEntry(key, text, persistent, global, localised);
}

void QConfig::writeEntry(const char* key, const QRect& value, bool persistent, bool global,
                         bool localised)
{
    // Width and height from the corners in a wider type: the toolkit's own can overflow.
    const QStringList items = {
        QString::number(value.left()), QString::number(value.top()),
        QString::number((long long)value.right() - value.left() + 1),
        QString::number((long long)value.bottom() - value.top() + 1)};
    // QRect(10,20,100,50) is stored as "10,20,100,50".
    writeEntry(key, items, ',', persistent, global, localised);
}

void QConfig::writeEntry(const char* key, const QPoint& value, bool persistent, bool global,
                         bool localised)
{
    writeEntry(key, QStringList{QString::number(value.x()), QString::number(value.y())}, ',',
               persistent, global, localised);
}

void QConfig::writeEntry(const char* key, const QSize& value, bool persistent, bool global,
                         bool localised)
{
    writeEntry(key, QStringList{QString::number(value.width()), QString::number(value.height())}, ',',
               persistent, global, localised);
}

// Each item is escaped and followed by the separator, so ["a","b,c"] is stored as "a,b\,c,". An
// empty list is stored as "", always non-global and non-localised.
void QConfig::writeEntry(const char* key, const QStringList& list, char separator, bool persistent,
                         bool global, bool localised)
{
    if (list.isEmpty()) {
        writeEntry(key, "", persistent, false, false);
        return;
    }
    QByteArray text;
    for (const QString& item : list) {
        for (const char c : item.toLatin1()) {
            if (c == separator || c == '\\')
                text += '\\';
            text += c;
        }
        text += separator;
    }
    writeEntry(key, text, persistent, global, localised);
}

// Looks only in the current group and returns the removed value, or a null string when there is
// nothing to remove.
QString QConfig::deleteEntry(const char* key, bool localised)
{
    if (!key)
        return QString();
    auto* group = m_state->groups.find(m_state->group);
    if (!group)
        return QString();
    const QString k = fromBytes(key);
    QEntryDictEntry removed;
    if (!(*group)->take(localised ? localisedKey(k) : k, &removed))
        return QString();
    return removed.value;
}

// A group that still holds entries is removed only when `deep` is set. Removing the current group
// sends reads to their defaults until a write creates it again.
bool QConfig::deleteGroup(const char* group, bool deep)
{
    if (!group)
        return false;
    const QString name = fromBytes(group);
    auto* found = m_state->groups.find(name);
    if (!found || (!deep && !(*found)->isEmpty()))
        return false;
    m_state->groups.take(name, nullptr);
    return true;
}

std::unique_ptr<QConfigEntryIterator> QConfig::entryIterator(const char* group) const
{
    // Null for a null name or an unknown group.
    if (!group)
        return nullptr;
    const auto* found = m_state->groups.find(fromBytes(group));
    if (!found)
        return nullptr;
    return std::make_unique<QConfigEntryIterator>(**found);
}

std::unique_ptr<QConfigGroupIterator> QConfig::groupIterator() const
{
    return std::make_unique<QConfigGroupIterator>(m_state->groups);
}

namespace zt {

// HOME when set and not empty, else the password entry's home folder, else empty.
QByteArray userHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return QByteArray(home);
    // Without HOME the settings would land at the root of the file system.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return QByteArray(entry->pw_dir);
    return QByteArray();
}

QByteArray inUserHome(const char* name)
{
    const QByteArray home = userHome();
    // Empty when there is no home, so no relative path is ever built.
    return home.isEmpty() ? QByteArray() : home + '/' + name;
}

QByteArray userConfigPath()
{
    return inUserHome(".zoetrarc");
}

} // namespace zt
