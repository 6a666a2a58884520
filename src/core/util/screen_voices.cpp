#include "core/util/screen_voices.h"

#include "core/platform/platform.h"

#include <QList>

namespace ScreenVoices {

ScreenKind kindOf(ScreenPart part)
{
    switch (part) {
    case ScreenPart::lessonList:
    case ScreenPart::welcome:
    case ScreenPart::lesson:
    case ScreenPart::testSummary:
    case ScreenPart::gamesAndTestsList:
    case ScreenPart::game:
    case ScreenPart::gameSummary:
    case ScreenPart::gameWalker:
    case ScreenPart::helpKeys:
    case ScreenPart::feedbackPicture:
    case ScreenPart::accessibilityOptions:
    case ScreenPart::lessonPicker:
    case ScreenPart::contactFormLesson:
    case ScreenPart::requestLessonName:
    case ScreenPart::errorPage:
        return ScreenKind::speaksForItself;
    case ScreenPart::splash:
    case ScreenPart::accountForms:
    case ScreenPart::lessonListBar:
    case ScreenPart::contentRefresh:
    case ScreenPart::dialogs:
    case ScreenPart::yourProgress:
    case ScreenPart::attemptDetails:
    case ScreenPart::notifications:
    case ScreenPart::contactRequests:
    case ScreenPart::contactRequestDetails:
    case ScreenPart::contactForm:
        return ScreenKind::readByScreenReader;
    }
    return ScreenKind::readByScreenReader;
}

QString nameOf(ScreenPart part)
{
    switch (part) {
    case ScreenPart::lessonList:
        return QStringLiteral("lesson list");
    case ScreenPart::welcome:
        return QStringLiteral("welcome");
    case ScreenPart::lesson:
        return QStringLiteral("lesson");
    case ScreenPart::testSummary:
        return QStringLiteral("test summary");
    case ScreenPart::gamesAndTestsList:
        return QStringLiteral("games and tests list");
    case ScreenPart::game:
        return QStringLiteral("game");
    case ScreenPart::gameSummary:
        return QStringLiteral("game summary");
    case ScreenPart::gameWalker:
        return QStringLiteral("game walker");
    case ScreenPart::helpKeys:
        return QStringLiteral("help keys");
    case ScreenPart::feedbackPicture:
        return QStringLiteral("feedback picture");
    case ScreenPart::accessibilityOptions:
        return QStringLiteral("accessibility options");
    case ScreenPart::lessonPicker:
        return QStringLiteral("lesson picker");
    case ScreenPart::contactFormLesson:
        return QStringLiteral("contact form lesson");
    case ScreenPart::requestLessonName:
        return QStringLiteral("request lesson name");
    case ScreenPart::errorPage:
        return QStringLiteral("error page");
    case ScreenPart::splash:
        return QStringLiteral("splash");
    case ScreenPart::accountForms:
        return QStringLiteral("account forms");
    case ScreenPart::lessonListBar:
        return QStringLiteral("lesson list bar");
    case ScreenPart::contentRefresh:
        return QStringLiteral("content refresh");
    case ScreenPart::dialogs:
        return QStringLiteral("dialogs");
    case ScreenPart::yourProgress:
        return QStringLiteral("your progress");
    case ScreenPart::attemptDetails:
        return QStringLiteral("attempt details");
    case ScreenPart::notifications:
        return QStringLiteral("notifications");
    case ScreenPart::contactRequests:
        return QStringLiteral("contact requests");
    case ScreenPart::contactRequestDetails:
        return QStringLiteral("contact request details");
    case ScreenPart::contactForm:
        return QStringLiteral("contact form");
    }
    return {};
}

const QList<ScreenPart>& allParts()
{
    static const QList<ScreenPart> parts = [] {
        QList<ScreenPart> all;
        for (int part = int(ScreenPart::lessonList); part <= int(ScreenPart::contactForm); ++part)
            all << ScreenPart(part);
        return all;
    }();
    return parts;
}

bool screenReaderRuns()
{
    const ScreenReaderStatus* status = Platform::current().screenReader.get();
    return status && status->isRunning();
}

bool programSays(ScreenPart part)
{
    return kindOf(part) == ScreenKind::speaksForItself || !screenReaderRuns();
}

} // namespace ScreenVoices
