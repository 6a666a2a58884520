#pragma once

// Every file the program writes itself (the database is SQLite's), each written as the program
// writes it, for the tests of a disk that refuses: refused_file_writes_test, and
// file_write_kill_helper (a program of its own, killed before a write's rename).
//
// A scene is the program's platform over a folder (support/ and downloads/ below it), its
// services (the database, the HTTP client) and a loopback server that serves what is downloaded.
// Each file puts its old content in place, writes its new content through the program's own
// road, and says what is on disk: the files that matter, by their path below the folder.

#include "app_services.h"
#include "support/faulty_disk.h"
#include "support/fakes.h"
#include "support/loopback_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace program_files {

// Path below the scene's folder -> bytes.
using Files = QMap<QString, QByteArray>;

class Scene {
public:
    // The database is opened through the faulty disk, which must be there first.
    Scene(const QString& root, FaultyDisk& disk);
    ~Scene();

    QString root() const { return root_; }
    QString support() const;
    QString downloads() const;
    // Every file below the folder, except the database and its journals, by path.
    Files filesBelow(const QString& folder) const;

    FaultyDisk& disk;
    FakePlatform fake;
    std::unique_ptr<AppServices> services;
    LoopbackServer server;

private:
    QString root_;
};

class FileWrite {
public:
    virtual ~FileWrite() = default;
    // Before any fault: what the program had written before.
    virtual void putOld() = 0;
    // The program writes the new content; whether it took the write as done.
    virtual bool writeNew() = 0;
    // The files that matter now.
    virtual Files files() const = 0;
    virtual Files oldFiles() const = 0;
    virtual Files newFiles() const = 0;
    // Where the file and its scratch file lie: a fault set on this folder meets its write.
    virtual QString folder() const = 0;
    // Whether writeNew's answer tells the program whether the file was saved (the preferences keep
    // a refused value for the run and tell the learner; the damage mark's write is only logged).
    virtual bool saysWhetherSaved() const { return true; }
    // What a refused write lost that the program should have kept elsewhere; empty for nothing.
    virtual QString whatIsLost() const { return {}; }
};

struct ProgramFile {
    const char* name;
    // The notice tells the learner of a refusal; else the content refresh's failure view does.
    bool toldByNotice;
    // The write waits for the disk (and so meets a disk that is found full only then).
    bool synced;
    // The new content goes over a file that is there (which may then be read-only).
    bool replacesAFile;
    std::function<std::unique_ptr<FileWrite>(Scene&)> make;
};

const std::vector<ProgramFile>& all();
const ProgramFile& named(const QString& name);

} // namespace program_files
