#pragma once

#include <QString>
#include <QStringList>

class HomeRemoteDatasource;
struct UseCases;

// The files start-up reads besides the database: the preferences (checked before they are opened,
// see QtPreferences::setAsideIfDamaged), the pending progress and the record of a cut-off move of
// recordings. Whatever of them cannot be read is moved aside, nothing deleted, and the learner is
// told once, in the alert over the first screen.
namespace start_files {

extern const QString preferencesMessage;
extern const QString pendingProgressMessage;
extern const QString moveRecordMessage;

// Right after the database opens, before the splash: removes what writes and answers of a run that
// was cut off left in the application-data folder, settles what a cut-off content refresh left,
// sets aside pending progress that cannot be read, and ends the session of a learner stored
// without a token; after damaged preferences, the table's rows are kept for the next login. What
// the learner is to be told, in order, each once.
QStringList settle(bool preferencesSetAside, const QString& supportFolder, HomeRemoteDatasource& database,
    const UseCases& useCases);

} // namespace start_files
