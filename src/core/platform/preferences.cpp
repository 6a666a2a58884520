#include "core/platform/preferences.h"

#include "core/platform/checked_write.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>

std::optional<QString> Preferences::getString(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

std::optional<int> Preferences::getInt(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int i = v->toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    return v->toStringList();
}

void Preferences::setValues(const QList<std::pair<QString, QVariant>>& values)
{
    for (const auto& [key, value] : values) {
        if (value.isValid())
            setValue(key, value);
        else
            remove(key);
    }
}

namespace {

// Whether a value as QSettings writes it ends where it should: a quote it opened is closed on the
// same line (it writes a line break in a value as "\n"). A file cut inside a quoted value reads
// without a complaint, as the part before the cut.
bool quotesClose(QStringView value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\')
            ++i; // the escaped character, a quote among them
        else if (value[i] == u'"')
            quoted = !quoted;
    }
    return !quoted;
}

// What QSettings writes: UTF-8 text of sections, keys with values and comments. QSettings itself
// reads much garbage as nothing without a complaint, and would then write over it. Why the bytes
// are no such text; empty when they are.
QString iniTextProblem(const QByteArray& bytes)
{
    const QString notPreferences = QStringLiteral("it is not a preferences file");
    if (bytes.contains('\0'))
        return notPreferences;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return notPreferences;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (const qsizetype equals = line.indexOf(u'='); equals >= 0) {
            if (!quotesClose(line.sliced(equals + 1)))
                return QStringLiteral("a quoted value has no end: the file was cut");
            continue;
        }
        if (!(line.startsWith(u'[') && line.endsWith(u']')))
            return notPreferences;
    }
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return notPreferences;
    return {};
}

} // namespace

std::optional<QString> QtPreferences::setAsideIfDamaged(const QString& filePath)
{
    const regular_file::Contents file = regular_file::readWhole(filePath);
    QString damage;
    switch (file.outcome) {
    case regular_file::Contents::Outcome::Absent: return std::nullopt;
    case regular_file::Contents::Outcome::Read:
        if (file.bytes.isEmpty()) {
            damage = QStringLiteral("it is empty");
        } else if (damage = iniTextProblem(file.bytes); damage.isEmpty()) {
            // Read as a regular file just now: QSettings' own reading does not block.
            const QSettings settings(filePath, QSettings::IniFormat);
            if (settings.status() == QSettings::FormatError)
                damage = QStringLiteral("it is not a preferences file");
            else if (settings.status() == QSettings::AccessError)
                damage = QStringLiteral("it cannot be read");
        }
        break;
    default: damage = file.error; break;
    }
    if (damage.isEmpty())
        return std::nullopt;
    const std::optional<QString> aside = regular_file::setAside(filePath);
    if (aside)
        Log::write(QStringLiteral("The preferences file could not be read (") + damage + QStringLiteral("); it was moved aside to ")
            + QFileInfo(*aside).fileName());
    else
        Log::write(QStringLiteral("The preferences file could not be read (") + damage
            + QStringLiteral(") and cannot be moved aside: ") + filePath);
    return aside;
}

namespace {

// QSettings' INI writing, step by step, so that the text is ours to write: keys, sections and
// values escaped as it escapes them.
const char hexDigits[] = "0123456789ABCDEF";

void appendEscapedKey(QStringView key, QByteArray& text)
{
    for (const QChar c : key) {
        const uint ch = c.unicode();
        if (ch == '/') {
            text += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
            || ch == '-' || ch == '.') {
            text += char(ch);
        } else if (ch <= 0xFF) {
            text += '%';
            text += hexDigits[ch / 16];
            text += hexDigits[ch % 16];
        } else {
            text += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                text += hexDigits[(ch >> shift) & 0xF];
        }
    }
}

bool isHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

void appendEscapedString(const QString& value, QByteArray& text)
{
    // The binary forms are Latin-1 with escapes; the rest is UTF-8.
    const bool asUtf8 = !value.startsWith(QLatin1String("@ByteArray(")) && !value.startsWith(QLatin1String("@Variant("))
        && !value.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = text.size();
    bool needsQuotes = false;
    // After "\x1" a hexadecimal digit would be read as part of the number.
    bool escapeNextIfHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar c : value) {
        const uint ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && isHexDigit(ch)) {
            text += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (ch) {
        case '\0':
            text += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case '\a': text += "\\a"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        case '\v': text += "\\v"; break;
        case '"':
        case '\\':
            text += '\\';
            text += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
                text += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else if (asUtf8) {
                // One encoder for the whole value: a character outside the first plane is two.
                text += toUtf8(QStringView(&c, 1));
            } else {
                text += char(ch);
            }
        }
    }
    if (needsQuotes || (start < text.size() && (text.at(start) == ' ' || text.back() == ' '))) {
        text.insert(start, '"');
        text += '"';
    }
}

QString textOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: return QStringLiteral("@ByteArray(") + QLatin1StringView(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
        return QStringLiteral("@Variant(") + QLatin1StringView(bytes) + u')';
    }
    }
}

void appendValue(const QVariant& value, QByteArray& text)
{
    const int type = value.metaType().id();
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1)) {
        appendEscapedString(textOf(value), text);
        return;
    }
    const QVariantList items = value.toList();
    // Read back as no value, whose list is empty.
    if (items.isEmpty())
        text += "@Invalid()";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0)
            text += ", ";
        appendEscapedString(textOf(items.at(i)), text);
    }
}

} // namespace

QByteArray QtPreferences::iniText(const QMap<QString, QVariant>& values)
{
    // By section ("" is the General one), each sorted as QSettings sorts a new file.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (section != sections.cbegin())
            text += '\n';
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (name.isEmpty())
            text += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            text += "[%General]";
        else
            text += '[' + name + ']';
        text += '\n';
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
            appendEscapedKey(entry.key(), text);
            text += '=';
            appendValue(entry.value(), text);
            text += '\n';
        }
    }
    return text;
}

QtPreferences::QtPreferences(const QString& filePath)
    : filePath_(filePath)
{
    // Only read: a QSettings with no change of its own never writes.
    const QSettings settings(filePath, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values_.insert(key, settings.value(key));
    saved_ = values_;
}

QtPreferences::~QtPreferences() = default;

namespace {

std::optional<QVariant> valueIn(const QMap<QString, QVariant>& values, const QString& key)
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return std::nullopt;
    return *found;
}

} // namespace

std::optional<QVariant> QtPreferences::value(const QString& key) const
{
    const QMutexLocker lock(&mutex_);
    return valueIn(values_, key);
}

void QtPreferences::setValue(const QString& key, const QVariant& value)
{
    setValues({{key, value}});
}

// Each write rewrites the whole file and waits for the disk; a batch pays for that once.
void QtPreferences::setValues(const QList<std::pair<QString, QVariant>>& values)
{
    const QMutexLocker lock(&mutex_);
    QMap<QString, QVariant> changed = values_;
    for (const auto& [key, value] : values) {
        if (value.isValid())
            changed.insert(key, value);
        else
            removeKey(changed, key);
    }
    save(std::move(changed));
}

void QtPreferences::remove(const QString& key)
{
    const QMutexLocker lock(&mutex_);
    QMap<QString, QVariant> changed = values_;
    removeKey(changed, key);
    if (changed.size() != values_.size())
        save(std::move(changed));
}

void QtPreferences::removeKey(QMap<QString, QVariant>& values, const QString& key)
{
    // As QSettings does: the keys of a group of that name go with it.
    values.removeIf([&key](const auto& entry) { return entry.key() == key || entry.key().startsWith(key + u'/'); });
}

QStringList QtPreferences::keys() const
{
    const QMutexLocker lock(&mutex_);
    return values_.keys();
}

void QtPreferences::save(QMap<QString, QVariant> values)
{
    values_ = std::move(values);
    // An empty file reads as a damaged one.
    if (values_.isEmpty()) {
        if (QFile::remove(filePath_) || !QFileInfo::exists(filePath_))
            saved_ = values_;
        else
            Log::write(QStringLiteral("The preferences file could not be removed: ") + filePath_);
        return;
    }
    // A refusal is logged and told; the values stay for the rest of the run.
    if (CheckedFileWrite::replace(filePath_, iniText(values_)).newComplete())
        saved_ = values_;
}

bool QtPreferences::isSaved() const
{
    const QMutexLocker lock(&mutex_);
    return saved_ == values_;
}

std::optional<QVariant> QtPreferences::savedValue(const QString& key) const
{
    const QMutexLocker lock(&mutex_);
    return valueIn(saved_, key);
}
