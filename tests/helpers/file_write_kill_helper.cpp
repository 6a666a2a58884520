// Writes one of the program's files and is killed before its rename; see file_write_kill_helper.h.

#include "helpers/file_write_kill_helper.h"

#include "support/program_files.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <program file>\n", argv[0]);
        return 2;
    }
    FaultyDisk disk;
    program_files::Scene scene(QString::fromLocal8Bit(argv[1]), disk);
    const auto write = program_files::named(QString::fromLocal8Bit(argv[2])).make(scene);
    write->putOld();
    // The faulty disk's rename writes kKilled and dies.
    disk.refuseFiles(write->folder(), FaultyDisk::FileFault::killedBeforeRename);
    write->writeNew();
    return 3;
}
