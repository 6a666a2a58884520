#include "home/presentation/logic/lesson_list/lesson_list_controller.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/alert_dialog.h"
#include "core/util/content_file.h"
#include "core/util/route_generator.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_api.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/final_user_details_model.h"
#include "home/data/repo/home_repository.h"
#include "home/data/repo/server_repository.h"
#include "home/domain/usecase/fetch_game_details_use_case.h"
#include "home/domain/usecase/fetch_game_difficulty_details_use_case.h"
#include "home/domain/usecase/fetch_lesson_data_from_local_db_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/domain/usecase/server_usecases.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/components/action_button.h"
#include "home/presentation/view/components/change_course_language_dialog.h"
#include "home/presentation/view/components/confirmation_dialog.h"
#include "home/presentation/view/components/font_color_theme_dialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString storedUserName()
{
    const auto userObject = Platform::current().preferences->getString(LocalSfStorage::userObjectKey);
    if (!userObject)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(userObject->toUtf8());
    if (!document.isObject())
        return {};
    try {
        return FinalUserDetailsModel::fromJson(document.object()).name;
    } catch (const std::exception& e) {
        // A damaged record only costs the name in the app bar.
        Log::write(QStringLiteral("Exception occur in reading the stored user ") + QString::fromUtf8(e.what()));
        return {};
    }
}

template <typename Rows>
QString serverIdsText(const Rows& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids << row.serverId;
    return ids.join(QStringLiteral(", "));
}

const QString practiceLessonsEntry = QStringLiteral("Practice lessons");
const QString allLessonsEntry = QStringLiteral("All lessons");

} // namespace

LessonListUseCases LessonListUseCases::standard()
{
    const auto repository = std::make_shared<HomeRepository>(HomeRemoteDatasource::instance());
    LessonListUseCases useCases;
    useCases.fetchLessons = [lessons = FetchLessonDataFromLocalDbUsecase(repository)](
                                const QString& code, LessonListCategory category) { return lessons.call(code, category); };
    useCases.fetchSubLessons = [subLessons = FetchSubLessonListUsecase(repository)](const QString& code,
                                   const QString& lessonId) { return subLessons.call(code, lessonId); };
    useCases.fetchGames = [games = FetchGameDetailsUseCase(repository)](const QString& number) { return games.call(number); };
    useCases.fetchGameDifficulty = [difficulty = FetchGameDifficultyDetailsUseCase(repository)](const QString& gameId) {
        return difficulty.call(gameId);
    };
    useCases.logoutUser = [](const QObject* context, std::function<void()> done) {
        LogoutUserUsecase(ServerRepository(RemoteApi::shared())).call(context, [done = std::move(done)](const APIResponse&) {
            done();
        });
    };
    return useCases;
}

LessonListController::LessonListController(LessonListUseCases useCases, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
{
    Platform& platform = Platform::current();
    tts_ = platform.speech->create();
    playLessonNamePlayer_ = platform.audio->create();
    lessonNameTimer_ = platform.scheduler->createTimer([this] {
        if (auto speak = std::move(pendingNameSpeech_))
            speak();
    });
}

LessonListController::~LessonListController()
{
    disposeAudio();
}

void LessonListController::disposeAudio()
{
    if (lessonNameTimer_)
        lessonNameTimer_->stop();
    pendingNameSpeech_ = {};
    ++nameGeneration_;
    if (playLessonNamePlayer_) {
        disconnect(playLessonNamePlayer_.get(), nullptr, this, nullptr);
        if (playLessonNamePlayer_->state() != PlayerState::Disposed) {
            playLessonNamePlayer_->stop();
            playLessonNamePlayer_->release();
        }
    }
    if (tts_)
        tts_->stop();
}

void LessonListController::publish(LessonListViewState next)
{
    if (next == state_)
        return;
    state_ = std::move(next);
    emit stateChanged(state_);
}

void LessonListController::init()
{
    tts_->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(false));
    tts_->setPitch(1.1);
    tts_->setSpeechRate(0.5);
    tts_->setVolume(1.0);

    LessonListViewState next = state_;
    next.userName = storedUserName();
    publish(next);

    const auto code = CommonFunctionUtil::shared().getCurrentCourseLanguage();
    if (!code) {
        callDialogToSelectCourseLang(true, [this](const QString& chosen) {
            if (chosen.isEmpty())
                return;
            LessonListViewState named = state_;
            named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(chosen);
            publish(named);
            selectModeForDownloadingLessonData(chosen);
        });
        return;
    }
    selectModeForDownloadingLessonData(*code);
    LessonListViewState named = state_;
    named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(*code);
    publish(named);
}

void LessonListController::selectModeForDownloadingLessonData(const QString& courseLanguage)
{
    const auto rows = fetchLessonDataFromLocalDb(courseLanguage, LessonListCategory::all);
    if (!rows) {
        // No local lessons: the content comes from the server. The reading has ended either way,
        // so the next load is not refused as busy.
        LessonListViewState idle = state_;
        idle.isReadingLocalData = false;
        publish(idle);
        if (useCases_.downloadContent)
            useCases_.downloadContent(courseLanguage);
        return;
    }
    showLessons(*rows);
}

void LessonListController::showLessons(const QList<LessonTableData>& rows)
{
    Constants::lessonIdList.clear();
    for (const auto& row : rows)
        Constants::lessonIdList.append(row.serverId);
    lessonList_ = rows;
    LessonListViewState next = state_;
    next.isStarted = true;
    next.isReadingLocalData = false;
    next.isDataReady = true;
    next.loadedLessonCount = int(rows.size());
    next.searchText.clear();
    publish(next);
    onNavigatingToSubLesson();
}

std::optional<QList<LessonTableData>> LessonListController::fetchLessonDataFromLocalDb(
    const QString& courseLanguage, LessonListCategory category)
{
    if (state_.isReadingLocalData) {
        Log::write(QStringLiteral("fetchLessonDataFromLocalDb already busy in fetching data"));
        return std::nullopt;
    }
    LessonListViewState reading = state_;
    reading.isStarted = true;
    reading.isReadingLocalData = true;
    reading.isDataReady = false;
    reading.loadedLessonCount = 0;
    publish(reading);
    try {
        const QList<LessonTableData> rows = useCases_.fetchLessons ? useCases_.fetchLessons(courseLanguage, category)
                                                                   : QList<LessonTableData> {};
        if (rows.isEmpty())
            return std::nullopt;
        Constants::listOfLessonTableData = rows;
        return rows;
    } catch (...) {
        Log::write(QStringLiteral("Exception accur in fetching lesson list from local db ")
            + describe(std::current_exception()));
        return std::nullopt;
    }
}

QList<Lesson> LessonListController::convertDBModelIntoLessonModel(const QList<LessonTableData>& rows)
{
    QList<Lesson> lessons;
    for (const auto& row : rows) {
        bool ok = false;
        const int id = row.serverId.toInt(&ok);
        // One row that cannot be shown empties the list rather than showing a wrong one.
        if (!ok)
            return {};
        lessons.append(Lesson { id, int(row.number), row.name, row.nameAudio, false });
    }
    return lessons;
}

void LessonListController::onNavigatingToSubLesson()
{
    if (Constants::listOfLessonTableData.isEmpty())
        return;
    LessonListViewState next = state_;
    next.displayedLessons = convertDBModelIntoLessonModel(Constants::listOfLessonTableData);
    publish(next);
}

void LessonListController::refreshData()
{
    if (!Constants::isLessonListRefreshNeeded)
        return;
    Constants::isLessonListRefreshNeeded = false;
    onNavigatingToSubLesson();
}

void LessonListController::reloadUserName()
{
    LessonListViewState next = state_;
    next.userName = storedUserName();
    publish(next);
}

void LessonListController::filterList(const QString& text)
{
    const QList<Lesson> all = convertDBModelIntoLessonModel(Constants::listOfLessonTableData);
    LessonListViewState next = state_;
    next.searchText = text;
    if (text.isEmpty()) {
        next.displayedLessons = all;
    } else {
        next.displayedLessons.clear();
        for (const auto& lesson : all)
            if (QString::number(lesson.number) == text.toLower())
                next.displayedLessons.append(lesson);
    }
    publish(next);
}

bool LessonListController::isTopRoute() const
{
    const Navigator& navigator = *Platform::current().navigator;
    const QStringList stack = navigator.routeStack();
    return !navigator.hasDialog() && !stack.isEmpty() && stack.last() == RouteNames::lessonList;
}

void LessonListController::stopNameSpeech()
{
    tts_->stop();
    if (playLessonNamePlayer_->state() == PlayerState::Playing)
        playLessonNamePlayer_->stop();
}

void LessonListController::stopSpeakMoreOptionsButton()
{
    tts_->stop();
}

void LessonListController::speakText(const QString& text)
{
    tts_->setLanguage(CommonFunctionUtil::shared().getForCurrentLanguageTTS(false));
    tts_->speak(text);
}

void LessonListController::onRowFocused(int displayIndex)
{
    if (isMenuActionRunning_ || displayIndex < 0 || displayIndex >= state_.displayedLessons.size())
        return;
    const Lesson& lesson = state_.displayedLessons.at(displayIndex);
    playLessonNameAudio(displayIndex, lesson.titleLine(), lesson.nameAudio);
}

void LessonListController::playLessonNameAudio(int index, const QString& text, const QString& nameAudio)
{
    if (!isTopRoute())
        return;
    stopNameSpeech();
    lessonNameTimer_->stop();
    pendingNameSpeech_ = [this, index, text, nameAudio] {
        if (playLessonNamePlayer_->state() == PlayerState::Disposed)
            return;
        const quint64 generation = ++nameGeneration_;
        disconnect(playLessonNamePlayer_.get(), nullptr, this, nullptr);
        try {
            playLessonNamePlayer_->stop();
            tts_->stop();
            const QString folder = Constants::getLessonNameAudio();
            const auto path = (nameAudio != QLatin1String("null") && !folder.isEmpty())
                ? contentFilePath(folder, nameAudio)
                : std::nullopt;
            if (!path) {
                speakText(text);
                return;
            }
            const auto bytes = CommonFunctionUtil::shared().getFileFromPath(*path);
            if (!bytes)
                throw std::runtime_error(("cannot read " + *path).toStdString());
            if (index == 0) {
                connect(playLessonNamePlayer_.get(), &AudioPlayer::stateChanged, this, [this, generation](PlayerState s) {
                    if (s != PlayerState::Completed || generation != nameGeneration_)
                        return;
                    ++nameGeneration_; // the prompt follows the first completion only
                    if (playLessonNamePlayer_->state() == PlayerState::Disposed)
                        return;
                    const QString prompt = Constants::getAudioPathPressEnterToMoveForward();
                    if (const auto promptBytes = CommonFunctionUtil::shared().getFileFromPath(prompt))
                        playLessonNamePlayer_->playBytes(*promptBytes, prompt);
                });
            }
            playLessonNamePlayer_->playBytes(*bytes, *path);
        } catch (...) {
            playLessonNamePlayer_->stop();
            tts_->stop();
            speakText(text);
            Log::write(QStringLiteral("Exception occur in playLessonNameAudio in lesson list controller ")
                + describe(std::current_exception()));
        }
    };
    lessonNameTimer_->start(nameSpeechDelayMs);
}

void LessonListController::onRowActivated(int displayIndex)
{
    if (!isTopRoute() || displayIndex < 0 || displayIndex >= state_.displayedLessons.size())
        return;
    const QString id = QString::number(state_.displayedLessons.at(displayIndex).id);
    int index = 0;
    for (int i = 0; i < lessonList_.size(); ++i)
        if (lessonList_.at(i).serverId == id) {
            index = i;
            break;
        }
    // No lesson is locked: the lock check passes every lesson on.
    onLessonTapped(index);
}

void LessonListController::onLessonTapped(int index)
{
    stopNameSpeech();
    if (lessonList_.isEmpty() || index < 0 || index >= lessonList_.size())
        return;
    try {
        const LessonTableData& row = lessonList_.at(index);
        if (openGameLesson(index))
            return;
        Constants::currentLessonTitle = QString::number(row.number) + QStringLiteral(". ") + row.name;
        const auto code = CommonFunctionUtil::shared().getCurrentCourseLanguage();
        if (!code || !onTappingLesson(*code, row.serverId))
            return;
        Constants::isKeyboardBlocked = false;
        Constants::currentLessonIndex = index;
        Platform::current().navigator->pushScreen(welcomeRouteName,
            [] { return RouteGenerator::welcomeToSubLessonScreen(true); });
    } catch (const std::exception& e) {
        Log::write(QStringLiteral("An unknown error occurred ") + QString::fromUtf8(e.what()));
    }
}

bool LessonListController::openGameLesson(int index)
{
    const LessonTableData& row = lessonList_.at(index);
    const QList<OtherMasterGamesTableData> games
        = useCases_.fetchGames ? useCases_.fetchGames(QString::number(row.number)) : QList<OtherMasterGamesTableData> {};
    if (games.isEmpty())
        return false;
    Log::write(QStringLiteral("Game data fetched - ") + serverIdsText(games));
    const OtherMasterGamesTableData game = games.first();
    const auto difficulties = useCases_.fetchGameDifficulty ? useCases_.fetchGameDifficulty(game.gameId)
                                                            : QList<OtherMasterGamesDifficultyTypeTableData> {};
    Log::write(QStringLiteral("Game difficulty details - ") + serverIdsText(difficulties));
    const auto type = difficulties.isEmpty() ? std::nullopt : gameTypeFromDifficultyName(difficulties.first().name);
    if (!type)
        return true; // a game, but none that can open
    Constants::currentLessonTitle = QString::number(row.number) + QStringLiteral(". ") + row.name;
    Constants::isKeyboardBlocked = false;
    Constants::currentLessonIndex = index;
    Constants::subLessonList.clear();
    Constants::currentSubLessonIndex = 0;
    Platform::current().navigator->pushScreen(RouteGenerator::gameScreenName(*type),
        [type = *type, game] { return RouteGenerator::gameScreen(type, game.gameId, game.name, game.number); }, this,
        [](const QVariant&) { Log::write(QStringLiteral("Returned from WelcomeToSubLessonScreen")); });
    return true;
}

bool LessonListController::onTappingLesson(const QString& courseLanguage, const QString& lessonId)
{
    stopNameSpeech();
    if (subLessonsBusy_) {
        Log::write(QStringLiteral("onTappingLesson :- Already busy in fetching sublesson list"));
        return false;
    }
    subLessonsBusy_ = true;
    try {
        const QList<SubLessonTableData> subLessons
            = useCases_.fetchSubLessons ? useCases_.fetchSubLessons(courseLanguage, lessonId) : QList<SubLessonTableData> {};
        if (subLessons.isEmpty()) {
            subLessonsBusy_ = false;
            return false;
        }
        Constants::subLessonList = subLessons;
        Constants::currentSubLessonIndex = CommonFunctionUtil::shared().getCurrentLessonSublessonIndex(lessonId);
        subLessonsBusy_ = false;
        return true;
    } catch (...) {
        Log::write(QStringLiteral("Exception occur in onTappingLesson ") + describe(std::current_exception()));
        subLessonsBusy_ = false;
        return false;
    }
}

QStringList LessonListController::menuEntries() const
{
    QStringList entries = Constants::menuItemListForOnlineAppWithoutTracking;
    if (entries.size() > 2)
        entries[2] = state_.practiceMenuEntry;
    return entries;
}

void LessonListController::jumpAndFocusToFirstItemInLessonList()
{
    Platform::current().scheduler->singleShot(focusFirstRowDelayMs, this, [this] { emit focusFirstRowRequested(); });
}

void LessonListController::showNoLessonsDialog(const QString& courseLanguage)
{
    Navigator& navigator = *Platform::current().navigator;
    navigator.showDialog(noLessonsDialogName,
        [&navigator] {
            auto dialog = std::make_unique<ShowAlertDialog>(
                QString(), QStringLiteral("No lessons available."), std::vector<std::unique_ptr<QWidget>> {}, false);
            ShowAlertDialog* self = dialog.get();
            dialog->addAction(std::make_unique<ActionButton>(QStringLiteral("OKAY"),
                [&navigator, self] { navigator.closeThisDialog(self, QStringLiteral("OKAY")); }));
            return dialog;
        },
        this, [this, courseLanguage](const QVariant&) {
            // OKAY brings back every lesson; the filter entry stays as it was.
            LessonListViewState idle = state_;
            idle.isReadingLocalData = false;
            state_ = idle;
            if (const auto all = fetchLessonDataFromLocalDb(courseLanguage, LessonListCategory::all))
                showLessons(*all);
        });
}

void LessonListController::switchPracticeFilter()
{
    const auto code = LocalSfStorage().getCurrentCourseLanguage();
    if (!code) {
        LessonListViewState failed;
        failed.isStarted = true;
        failed.courseLanguageName = state_.courseLanguageName;
        failed.userName = state_.userName;
        failed.practiceMenuEntry = state_.practiceMenuEntry;
        publish(failed);
        return;
    }
    const auto rows = fetchLessonDataFromLocalDb(
        *code, offersPracticeLessons_ ? LessonListCategory::practice : LessonListCategory::all);
    if (!rows) {
        showNoLessonsDialog(*code);
        return;
    }
    LessonListViewState next = state_;
    next.practiceMenuEntry = offersPracticeLessons_ ? allLessonsEntry : practiceLessonsEntry;
    offersPracticeLessons_ = !offersPracticeLessons_;
    publish(next);
    showLessons(*rows);
    isMenuActionRunning_ = false;
    jumpAndFocusToFirstItemInLessonList();
}

void LessonListController::onPopupMenuItemSelected(const QString& text)
{
    isMenuActionRunning_ = true;
    playLessonNamePlayer_->stop();
    tts_->stop();
    Navigator& navigator = *Platform::current().navigator;
    const QString action = text.toLower();
    if (action == QLatin1String("accessibility option")) {
        if (FontColorThemeController* theme = FontColorThemeController::shared())
            FontColorThemeDialog::open(navigator, *theme);
    } else if (action == QLatin1String("practice lessons") || action == QLatin1String("all lessons")) {
        switchPracticeFilter();
    } else if (action == QLatin1String("refresh content")) {
        if (const auto code = CommonFunctionUtil::shared().getCurrentCourseLanguage()) {
            if (refreshContent)
                refreshContent(*code);
            else
                Log::write(QStringLiteral("Refresh Content: the content refresh is not part of the program yet"));
        }
        offersPracticeLessons_ = true;
        LessonListViewState next = state_;
        next.practiceMenuEntry = practiceLessonsEntry;
        publish(next);
    } else if (action == QLatin1String("change course language")) {
        callDialogToSelectCourseLang(false, [this](const QString& code) {
            if (code.isEmpty())
                return;
            LessonListViewState named = state_;
            named.courseLanguageName = CommonFunctionUtil::getLanguageFromLanguageCode(code);
            publish(named);
            selectModeForDownloadingLessonData(code);
            offersPracticeLessons_ = true;
            LessonListViewState reset = state_;
            reset.practiceMenuEntry = practiceLessonsEntry;
            publish(reset);
        });
    } else if (action == QLatin1String("logout")) {
        ConfirmationDialog::open(navigator, QStringLiteral("Are you sure, you want to logout"), false, this,
            [this](const QString& answer) {
                if (!answer.isEmpty() && answer.toLower() == QLatin1String("yes"))
                    logoutFromServer();
            });
    }
    isMenuActionRunning_ = false;
}

void LessonListController::callDialogToSelectCourseLang(bool mandatory, std::function<void(const QString& code)> then)
{
    ChangeCourseLanguageDialog::open(*Platform::current().navigator, mandatory, this,
        [then = std::move(then)](const QString& code) {
            if (then)
                then(code);
        });
}

void LessonListController::logoutFromServer()
{
    if (logoutBusy_) {
        Log::write(QStringLiteral("logout  user already busy"));
        return;
    }
    logoutBusy_ = true;
    // The local session ends, and the login screen replaces everything, whatever the server says.
    auto endLocally = [self = QPointer<LessonListController>(this)] {
        if (self)
            self->logoutBusy_ = false;
        LocalSfStorage().terminateUserSession();
        Platform::current().navigator->replaceAll(RouteNames::login);
    };
    if (!useCases_.logoutUser) {
        endLocally();
        return;
    }
    try {
        useCases_.logoutUser(this, endLocally);
    } catch (...) {
        Log::write(QStringLiteral("Exception occur in logout ") + describe(std::current_exception()));
        endLocally();
    }
}
