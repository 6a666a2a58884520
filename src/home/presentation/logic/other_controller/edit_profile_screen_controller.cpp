/*
 * Turns the stored user record into form answers, and the edited answers into a request to the
 * server. The constructor fills the choice fields with the first entry of each option list; init()
 * then writes the record's values over them. onUpdate() sends the answers only after
 * validateFields() has passed them, and the reply comes back in a callback that sets the status
 * text and the update state. The record read by init() is kept, since it also supplies values that
 * the form does not edit.
 */
#include "home/presentation/logic/other_controller/edit_profile_screen_controller.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "core/util/form_validator.h"
#include "home/data/datasource/local_sf_storage.h"

namespace {

QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Up to 15 significant digits without trailing zeros: 77.5946 gives "77.5946", 12.0 gives
    // "12". Anything but a string or a number, null included, ends as an empty string.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

} // namespace

EditProfileScreenController::EditProfileScreenController(
    AccountUseCases useCases, std::function<void()> onProfileUpdated, QObject* parent)
    : QObject(parent)
    , useCases_(std::move(useCases))
    , onProfileUpdated_(std::move(onProfileUpdated))
{
    const Constants options;
    stored_.date = options.dateList.value(0);
    stored_.month = options.monthList.value(0);
    stored_.year = options.yearList.value(0);
    stored_.gender = options.genderList.value(0);
    stored_.state = options.stateList.value(0);
}

EditProfileScreenController::~EditProfileScreenController() = default;

bool EditProfileScreenController::init()
{
    loadingState_ = {false, true};
    emit loadingStateChanged(loadingState_);
    try {
        const std::optional<QJsonObject> stored = LocalSfStorage().getUserObject();
        if (stored)
            user_ = FinalUserDetailsModel::fromJson(*stored);
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Exception occur in reading the stored user ") + QString::fromUtf8(error.what()));
        user_.reset();
    }
    if (user_) {
        const Constants options;
        isIndividual_ = user_->userType.toLower() == QStringLiteral("individual");
        stored_.userType = user_->userType;
        stored_.name = user_->name;
        stored_.mobile = user_->mobile;
        stored_.email = user_->email;
        stored_.gender = user_->gender;
        stored_.state = user_->state;
        if (user_->dob.isValid()) {
            const QDate dob = user_->dob.date();
            stored_.date = dob.toString(QStringLiteral("dd"));
            // QDate counts months from 1 and the number serves as the index unchanged, so a birth
            // date in March takes entry 3; a number past the end of the list leaves the month set
            // before.
            stored_.month = options.monthList.value(dob.month(), stored_.month);
            stored_.year = QString::number(dob.year());
        }
    }
    loadingState_ = {false, false};
    emit loadingStateChanged(loadingState_);
    return user_.has_value();
}

void EditProfileScreenController::setUpdateState(EditProfileState state)
{
    updateState_ = state;
    emit updateStateChanged(updateState_);
}

void EditProfileScreenController::setUpdateEnabled(bool enabled)
{
    updateEnabled_ = enabled;
    emit updateEnabledChanged(enabled);
}

// The number put in for an empty mobile goes to the check alone; the entity is built from the
// answers themselves and carries the empty one. For a refused field, the focus request goes out
// before done(false).
void EditProfileScreenController::validateFields(const EditProfileAnswers& answers, std::function<void(bool)> done)
{
    // An empty mobile number may stay empty.
    const QString mobile = answers.mobile.isEmpty() ? QStringLiteral("9999999999") : answers.mobile;
    FormValidator().validateEditProfileScreenData(this, answers.name, mobile, answers.date, answers.month, answers.year,
        answers.gender, answers.state, [this, done](FormFields field) {
            if (field != FormFields::none)
                emit focusRequested(field);
            done(field == FormFields::none);
        });
}

UserDetailsEntity EditProfileScreenController::getUserDetailsEntityObject(const EditProfileAnswers& answers) const
{
    UserDetailsEntity entity;
    entity.userType = user_ ? user_->userType : answers.userType;
    entity.name = answers.name;
    entity.mobile = answers.mobile;
    entity.email = answers.email;
    entity.gender = answers.gender;
    entity.state = answers.state;
    entity.dob = answers.date + u'/' + answers.month + u'/' + answers.year;
    // The answers hold no coordinates, so they are carried over from the record; without a record
    // the entity keeps its defaults.
    if (user_) {
        entity.latitude = textOf(user_->latitude);
        entity.longitude = textOf(user_->longitude);
    }
    return entity;
}

void EditProfileScreenController::onUpdate(const EditProfileAnswers& answers)
{
    validateFields(answers, [this, answers](bool passed) {
        if (!passed)
            return;
        setUpdateEnabled(false);
        // Set before the state goes out, so that a listener reading statusText() on
        // updateStateChanged gets the text that belongs to it; both outcomes below keep this
        // order.
        statusText_ = sendingText;
        setUpdateState({true, true, false});
        useCases_.server.editUserOnServer(getUserDetailsEntityObject(answers), this,
            [this](const EditProfileAPIResultModel& result) {
                if (result.success) {
                    statusText_ = updatedText;
                    if (onProfileUpdated_)
                        onProfileUpdated_();
                    setUpdateState({true, false, true});
                } else {
                    statusText_ = result.message + localUpdateSuffix;
                    setUpdateState({true, false, false});
                }
                // Reached on success and failure alike, so a refused update can be sent again.
                setUpdateEnabled(true);
            });
    });
}
