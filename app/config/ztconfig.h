// The settings store: one text file of named groups of key=value lines, held in memory, read
// when the store is created and written back whole on sync() and on destruction.
//
// Values are byte strings. Each character of a QString this store hands out or takes stands for
// one byte of the file (Latin-1), so any bytes survive a read and a write. A caller that keeps a
// path converts with QFile::decodeName(value.toLatin1()) and writes QFile::encodeName(path).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QFile;

struct QEntryDictEntry {
    QString value; // may be null
    bool dirty = false;
    bool global = false;
    bool localised = false;
};

// A dictionary whose keys compare without regard to ASCII letter case. Insertion never
// replaces: a key may occur more than once, look-ups find the item added last, and items are
// visited in the order they were added (so a rewritten file keeps the later duplicate later).
template <class T>
class QConfigDict {
public:
    struct Item {
        QString key; // in the letter case it was first stored with
        T value;
    };

    T* find(const QString& key)
    {
        const auto it = m_last.constFind(fold(key));
        return it == m_last.cend() ? nullptr : &m_items[size_t(*it)].value;
    }
    const T* find(const QString& key) const { return const_cast<QConfigDict*>(this)->find(key); }

    T& insert(const QString& key, T value)
    {
        m_items.push_back(Item{key, std::move(value)});
        m_last.insert(fold(key), qsizetype(m_items.size() - 1));
        return m_items.back().value;
    }

    // Removes the item find() gives and returns it; false when there is none.
    bool take(const QString& key, T* removed)
    {
        const auto it = m_last.constFind(fold(key));
        if (it == m_last.cend())
            return false;
        const size_t index = size_t(*it);
        if (removed)
            *removed = std::move(m_items[index].value);
        m_items.erase(m_items.begin() + qsizetype(index));
        reindex();
        return true;
    }

    void clear()
    {
        m_items.clear();
        m_last.clear();
    }

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const std::vector<Item>& items() const { return m_items; }
    std::vector<Item>& items() { return m_items; }

    // The look-up form of a key: ASCII letters lowered, every other byte kept.
    static QByteArray fold(const QString& key)
    {
        QByteArray b = key.toLatin1();
        for (char& c : b)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return b;
    }

private:
    void reindex()
    {
        m_last.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            m_last.insert(fold(m_items[i].key), qsizetype(i));
    }

    std::vector<Item> m_items;
    QHash<QByteArray, qsizetype> m_last;
};

using QEntryDict = QConfigDict<QEntryDictEntry>;
using QGroupDict = QConfigDict<std::unique_ptr<QEntryDict>>;

// Walks a dictionary in its order. It must not outlive the dictionary, and the dictionary must
// not change while it is walked.
template <class T>
class QConfigDictIterator {
public:
    explicit QConfigDictIterator(const QConfigDict<T>& dict) : m_dict(&dict) {}

    int count() const { return m_dict->count(); }
    bool isEmpty() const { return m_dict->isEmpty(); }
    void toFirst() { m_pos = 0; }
    bool atEnd() const { return m_pos >= m_dict->items().size(); }
    // The current item, null past the end.
    const T* current() const { return atEnd() ? nullptr : &m_dict->items()[m_pos].value; }
    QString currentKey() const { return atEnd() ? QString() : m_dict->items()[m_pos].key; }
    const T* operator++()
    {
        if (!atEnd())
            ++m_pos;
        return current();
    }

private:
    const QConfigDict<T>* m_dict;
    size_t m_pos = 0;
};

using QConfigEntryIterator = QConfigDictIterator<QEntryDictEntry>;
using QConfigGroupIterator = QConfigDictIterator<std::unique_ptr<QEntryDict>>;

struct QConfigState {
    QString reserved1;          // created null, not used
    QString fileName;           // null when the store has no file
    QString group;              // the current group
    QString localeText;         // goes between "[" and "]" of localised keys; stays null
    bool changed = false;       // set by persistent writes, cleared by rollback
    bool reserved2 = false;     // not used
    bool readOnly = false;      // a read-only store never writes its file
    bool dollarExpansion = true;
    QGroupDict groups;
    QString reserved3;          // created null, not used
};

class QConfig : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultGroup = "<default>";
    static constexpr const char* kHeader = "# Zoetra Config File";

    // A null or empty path gives a store without a file: it reads nothing and writes nothing.
    explicit QConfig(const char* fileName = nullptr);
    QConfig(const char* fileName, bool readOnly);
    ~QConfig() override;

    QConfig(const QConfig&) = delete;
    QConfig& operator=(const QConfig&) = delete;

    virtual void parseConfigFiles();
    // Reads an open file into `target` (null: the store's own groups).
    virtual void parseOneConfigFile(QFile& file, QGroupDict* target = nullptr, bool global = false);
    // Replaces the file at file.fileName() with the store's content, through a temporary file
    // renamed over it only once complete. False when it could not be written; the old file
    // then stays as it was. A read-only store writes nothing and answers true. The store's own
    // file is not written when it is there but could not be read (false).
    virtual bool writeConfigFile(QFile& file, bool global = false);
    virtual void rollback(bool deep = true);
    // Writes the file; false when that failed. Callers may ignore the result.
    virtual bool sync();
    virtual void reparseConfiguration();

    void setGroup(const char* group);
    const char* group() const;
    bool hasKey(const char* key) const;
    QString deleteEntry(const char* key, bool localised);
    bool deleteGroup(const char* group, bool deep = true);
    // Null when the group does not exist.
    std::unique_ptr<QConfigEntryIterator> entryIterator(const char* group) const;
    std::unique_ptr<QConfigGroupIterator> groupIterator() const;
    void setDollarExpansion(bool on = true) { m_state->dollarExpansion = on; }
    bool isDollarExpansion() const { return m_state->dollarExpansion; }
    QConfigState* data() { return m_state.get(); }
    const QConfigState* data() const { return m_state.get(); }
    bool isReadOnly() const { return m_state->readOnly; }

    // The value in the current group (its localised form first), else the default. With dollar
    // expansion on, $NAME becomes the environment variable NAME (nothing when unset) and $$ a
    // "$"; a variable's value is expanded in turn, except where it names a variable already
    // being expanded, which stays as written. The typed readers all read through this.
    QString readEntry(const char* key, const char* defaultValue = nullptr) const;
    int readNumEntry(const char* key, int defaultValue = 0) const;
    unsigned int readUnsignedNumEntry(const char* key, unsigned int defaultValue = 0) const;
    long readLongNumEntry(const char* key, long defaultValue = 0) const;
    unsigned long readUnsignedLongNumEntry(const char* key, unsigned long defaultValue = 0) const;
    double readDoubleNumEntry(const char* key, double defaultValue = 0.0) const;
    bool readBoolEntry(const char* key, bool defaultValue = false) const;
    QFont readFontEntry(const char* key, const QFont* defaultValue = nullptr) const;
    QRect readRectEntry(const char* key, const QRect* defaultValue = nullptr) const;
    // A missing key without default, or a text that is not two items, gives the point (0, 0).
    QPoint readPointEntry(const char* key, const QPoint* defaultValue = nullptr) const;
    QSize readSizeEntry(const char* key, const QSize* defaultValue = nullptr) const;
    QColor readColorEntry(const char* key, const QColor* defaultValue = nullptr) const;
    int readListEntry(const char* key, QStringList& list, char separator = ',') const;

    // The text, number, truth and font writers return the entry's previous value (null for a
    // new key).
    QString writeEntry(const char* key, const char* value, bool persistent = true, bool global = false,
                       bool localised = false);
    // The same for a value that may hold zero bytes.
    QString writeEntry(const char* key, const QByteArray& value, bool persistent = true,
                       bool global = false, bool localised = false);
    QString writeEntry(const char* key, int value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, unsigned int value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, long value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, unsigned long value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, double value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, bool value, bool persistent = true, bool global = false,
                       bool localised = false);
    QString writeEntry(const char* key, const QFont& value, bool persistent = true, bool global = false,
                       bool localised = false);
    void writeEntry(const char* key, const QColor& value, bool persistent = true, bool global = false,
                    bool localised = false);
    void writeEntry(const char* key, const QRect& value, bool persistent = true, bool global = false,
                    bool localised = false);
    void writeEntry(const char* key, const QPoint& value, bool persistent = true, bool global = false,
                    bool localised = false);
    void writeEntry(const char* key, const QSize& value, bool persistent = true, bool global = false,
                    bool localised = false);
    void writeEntry(const char* key, const QStringList& list, char separator, bool persistent = true,
                    bool global = false, bool localised = false);

private:
    void init(const char* fileName, bool readOnly);
    QString writeText(const QString& key, const QString& value, bool persistent, bool global,
                      bool localised);
    QString localisedKey(const QString& key) const;
    QByteArray fileContent() const;

    std::unique_ptr<QConfigState> m_state;
    mutable QByteArray m_groupBytes; // backs the text group() returns
    // Why the file, which is there, could not be read; null when it was read or is missing.
    QString m_readFailure;
    bool m_toldReadFailure = false;
};

namespace zt {

// The user's home folder in the bytes of HOME (a folder name need not be UTF-8); the password
// database's entry for the real user when HOME is unset or empty; empty when neither has one.
QByteArray userHome();

// `name` in userHome(); empty when there is no home folder.
QByteArray inUserHome(const char* name);

// The user's settings file, .zoetrarc in userHome(); empty (nothing is read or written) when
// there is no home folder.
QByteArray userConfigPath();

} // namespace zt
