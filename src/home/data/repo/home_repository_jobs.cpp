/*
 * Hands each background job to RemoteIsolateDatasource and returns the QFuture it gives, without
 * waiting for it or looking at the result. Payloads, ports and stop requests arrive by value and
 * are moved on, so the repository holds no share in them after the call.
 */
#include "home/data/repo/home_repository.h"

QFuture<bool> HomeRepository::wipeAllDataFromLocalDatabase(const QString& courseLanguage, std::shared_ptr<ProgressPort> port)
{
    return jobs_.wipeAllDataFromLocalDatabase(courseLanguage, std::move(port));
}

QFuture<bool> HomeRepository::saveLessonDataInLocalDb(
    const QString& courseLanguage, LessonModelBaseEntity lessonModel, std::shared_ptr<ProgressPort> port)
{
    // The tree is a QList, which Qt shares on copy; moving it avoids a second holder, whose
    // presence would force a deep copy at the first write.
    return jobs_.saveLessonDataInLocalDb(courseLanguage, std::move(lessonModel), std::move(port));
}

QFuture<bool> HomeRepository::saveLessonDataInLocalDb(
    const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port)
{
    return jobs_.saveLessonDataInLocalDb(courseLanguage, std::move(body), std::move(port));
}

QFuture<bool> HomeRepository::saveOtherMasterDataInLocalDb(
    const QString& courseLanguage, OtherMasterModelBaseEntity otherMaster, std::shared_ptr<ProgressPort> port)
{
    return jobs_.saveOtherMasterDataInLocalDb(courseLanguage, std::move(otherMaster), std::move(port));
}

QFuture<bool> HomeRepository::saveOtherMasterDataInLocalDb(
    const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port)
{
    return jobs_.saveOtherMasterDataInLocalDb(courseLanguage, std::move(body), std::move(port));
}

QFuture<bool> HomeRepository::extractMediaContent(
    const QString& extractedDataPath, const QString& zipFilePath, std::shared_ptr<StopRequest> stop)
{
    return jobs_.extractMediaContent(extractedDataPath, zipFilePath, std::move(stop));
}

QFuture<QHash<QString, QString>> HomeRepository::readExpectedInputTypes(
    const QString& courseLanguage, std::shared_ptr<StopRequest> stop)
{
    // Called on the class, not on jobs_, so the jobs object given to the constructor plays no part
    // in this read.
    return RemoteIsolateDatasource::readExpectedInputTypes(courseLanguage, std::move(stop));
}
