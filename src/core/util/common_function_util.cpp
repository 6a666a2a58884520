#include "core/util/common_function_util.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "core/util/kecode_mapping_german.h"
#include "core/util/key_code.h"
#include "core/util/keycode_mapping.h"

#include <QFile>

#include <cmath>

CommonFunctionUtil& CommonFunctionUtil::shared()
{
    static CommonFunctionUtil instance;
    return instance;
}

std::optional<QString> CommonFunctionUtil::getCurrentCourseLanguage() const
{
    return Constants::getCurrentCourseLanguage();
}

QString CommonFunctionUtil::getForCurrentLanguageTTS(bool forCharacterSound) const
{
    return ttsLocaleFor(getCurrentCourseLanguage(), forCharacterSound);
}

QString CommonFunctionUtil::ttsLocaleFor(const std::optional<QString>& courseLanguage, bool forCharacterSound)
{
    const QString code = courseLanguage.value_or(QString()).toLower();
    if (code == QLatin1String("en_mr") || code == QLatin1String("en_hi"))
        return forCharacterSound ? QStringLiteral("en-US") : QStringLiteral("hi-IN");
    if (code == QLatin1String("en"))
        return QStringLiteral("en-US");
    if (code == QLatin1String("de"))
        return QStringLiteral("de-DE");
    if (code == QLatin1String("en_kn"))
        return QStringLiteral("kn-IN");
    return QStringLiteral("hi-IN");
}

std::optional<QString> CommonFunctionUtil::getLanguageSpecificCharacter(
    const KeyEvent& event, const std::optional<QString>& courseLanguage) const
{
    if (!courseLanguage)
        return std::nullopt;
    const QString code = courseLanguage->toLower();
    const auto lookUp = [](const QHash<QString, QString>& table, const QString& key) -> std::optional<QString> {
        const auto it = table.constFind(key.trimmed());
        if (it == table.constEnd())
            return std::nullopt;
        return *it;
    };
    if (code == QLatin1String("de"))
        return lookUp(KeyCodeMappingGerman().keyCodeToGermanCharacterMap, KeyCode::forGermanCharacter(event));
    const QString keyCode = KeyCode::fromLogicalKey(event, KeyCode::Modifiers::ControlOverShift);
    if (code == QLatin1String("en_mr") || code == QLatin1String("en_hi") || code == QLatin1String("en")
        || code == QLatin1String("en_kn"))
        return lookUp(KeyCodeMapping(*courseLanguage).keyCodeToEnglishCharacterMap, keyCode);
    if (code == QLatin1String("mr") || code == QLatin1String("hi"))
        return lookUp(KeyCodeMapping(*courseLanguage).keyCodeToInscriptCharacterMap, keyCode);
    return std::nullopt;
}

QString CommonFunctionUtil::getLanguageSpecificKeyCode(const KeyEvent& event) const
{
    return KeyCode::fromPhysicalKey(event);
}

std::optional<QByteArray> CommonFunctionUtil::getFileFromPath(const QString& path) const
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QVariant CommonFunctionUtil::cleanDouble(double x)
{
    if (std::fmod(x, 1.0) == 0.0)
        return QVariant::fromValue<qint64>(qint64(x));
    return std::round(x * 100.0) / 100.0;
}

QString CommonFunctionUtil::formatDateTime12Hour(const QDateTime& time)
{
    const int hour = time.time().hour();
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CommonFunctionUtil::getLanguageFromLanguageCode(const QString& code)
{
    const QString lower = code.toLower();
    if (lower == QLatin1String("hi"))
        return QStringLiteral("Hindi");
    if (lower == QLatin1String("mr"))
        return QStringLiteral("Marathi");
    if (lower == QLatin1String("en_mr"))
        return QStringLiteral("English Typing Marathi Instructions");
    return {};
}

bool CommonFunctionUtil::checkSpaceTapped(const std::optional<QString>& courseLanguage, const QString& keyCode)
{
    if (!courseLanguage)
        return false;
    if (courseLanguage->toLower() == QLatin1String("de"))
        return keyCode == QLatin1String("458796");
    return keyCode == QLatin1String("32");
}

std::optional<QString> PushNotificationService::getDeviceToken()
{
    return Platform::current().pushToken->token();
}
