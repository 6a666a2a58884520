#pragma once

#include "core/util/enum_values.h"
#include "home/data/model/final_user_details_model.h"
#include "home/domain/entity/user_details_entity.h"
#include "home/presentation/logic/other_controller/account_form_speech.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/view_state/account_view_state.h"

#include <QObject>

#include <functional>
#include <optional>

// The profile's editable answers as the form holds them.
struct EditProfileAnswers {
    QString userType;
    QString name;
    QString mobile;
    QString email;
    QString date;
    QString month;
    QString year;
    QString gender;
    QString state;
};

// The profile form's logic: fills the form from the stored user record, checks the answers, sends
// them and reports progress and outcome through the update state and the status text.
class EditProfileScreenController final : public QObject {
    Q_OBJECT
public:
    static inline const QString sendingText = QStringLiteral("Sending data to the server...");
    static inline const QString updatedText = QStringLiteral("Profile updated successfully");
    static inline const QString localUpdateSuffix = QStringLiteral(", now updating profile in the local db...");
    // Shown in place of the form when no readable user record is stored.
    static inline const QString noUserText = QStringLiteral("Error occurred while fetching the data! ");

    // onProfileUpdated: asks the application-wide user data to reload (not awaited).
    explicit EditProfileScreenController(
        AccountUseCases useCases, std::function<void()> onProfileUpdated = {}, QObject* parent = nullptr);
    ~EditProfileScreenController() override;

    // Reads the stored user record; false, with the form left empty, when there is none to read.
    bool init();

    const FetchUserDetails& loadingState() const { return loadingState_; }
    bool hasUser() const { return user_.has_value(); }
    const EditProfileAnswers& storedAnswers() const { return stored_; }
    bool isIndividualUser() const { return isIndividual_; }
    const EditProfileState& updateState() const { return updateState_; }
    const QString& statusText() const { return statusText_; }
    bool isUpdateEnabled() const { return updateEnabled_; }
    AccountFormSpeech& speech() { return speech_; }

    void validateFields(const EditProfileAnswers& answers, std::function<void(bool)> done);
    UserDetailsEntity getUserDetailsEntityObject(const EditProfileAnswers& answers) const;
    void onUpdate(const EditProfileAnswers& answers);

signals:
    void loadingStateChanged(const FetchUserDetails& state);
    void updateStateChanged(const EditProfileState& state);
    void updateEnabledChanged(bool enabled);
    void focusRequested(FormFields field);

private:
    void setUpdateState(EditProfileState state);
    void setUpdateEnabled(bool enabled);

    AccountUseCases useCases_;
    std::function<void()> onProfileUpdated_;
    FetchUserDetails loadingState_;
    EditProfileState updateState_;
    bool updateEnabled_ = true;
    QString statusText_ = sendingText;
    std::optional<FinalUserDetailsModel> user_;
    EditProfileAnswers stored_;
    bool isIndividual_ = false;
    AccountFormSpeech speech_;
};
