#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"

#include "core/platform/log.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");

} // namespace

CharacterWithoutKanaMatraPractice::CharacterWithoutKanaMatraPractice(QWidget* parent)
    : LessonScreenFrame(QStringLiteral("CharacterWithoutKanaMatraPractice"), parent)
{
    HomeRepository repository(HomeRemoteDatasource::instance());
    controller_ = std::make_unique<CharacterWithoutKanaMatraPracticeController>(
        FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
    attach(*controller_);
}

CharacterWithoutKanaMatraPractice::~CharacterWithoutKanaMatraPractice()
{
    detach();
    // The controller goes first: it ends every timer, prompt and sound it started.
    controller_.reset();
}

void CharacterWithoutKanaMatraPractice::drawBody(QVBoxLayout& body)
{
    const CharacterWithoutKanaMatraPracticeViewState& state = controller_->viewState();
    Log::write(QStringLiteral("value of show rein data is ") + (state.showReinforcementText ? QStringLiteral("true") : QStringLiteral("false")));
    expectedInputFontFamily_.clear();
    if (state.showReinforcementText)
        body.addWidget(text(state.reinforcementText));
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask) {
        body.addWidget(text(state.subTask->instruction));
        if (state.fontFamily) {
            const QString expected
                = state.subTask->expectedInput.trimmed() == anyHomeRowKey ? QString() : state.subTask->expectedInput;
            QLabel* key = text(expected, 40, 700);
            QFont font = key->font();
            font.setFamily(*state.fontFamily);
            key->setFont(font);
            body.addWidget(key);
            expectedInputFontFamily_ = *state.fontFamily;
        }
    }
    body.addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
