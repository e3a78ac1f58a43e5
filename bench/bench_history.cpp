// What the history costs a server: the commit of a 100 kB program into a repository that holds
// 10,000 versions of it, and the work of storing a punched program with history on against off
// (off: the old file moved to a dated backup, the old backups trimmed, the lines added and
// removed counted; on: the file as found checked against its last version, replaced, and the
// new one committed). Wall time and this process's CPU time, medians.
//
//   bench_history [VERSIONS] [ROUNDS]     (10000 and 50 by default)
#include "BenchCommon.h"

#include "history/RSHistory.h"
#include "serve/RSRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <git2.h>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace
{

constexpr int ProgramBytes = 100 * 1024;

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// A 100 kB part program whose line Changed carries the number Value.
QByteArray Program(int changed, int value)
{
    QByteArray program = "%\r\nO1234\r\n(BENCH)\r\n";
    for (int n = 1; program.size() < ProgramBytes - 16; ++n) {
        program += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 500) + ".125 Y" +
                   QByteArray::number(n == changed ? value : n % 300) + ".5 F1200\r\n";
    }
    return program + "M30\r\n%\r\n";
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void Check(int result)
{
    if (result < 0)
        qFatal("libgit2: %s", git_error_last() ? git_error_last()->message : "?");
}

// Versions of O1234.NC committed straight through libgit2 (no index, no difference counted):
// the repository a server has after years of punches, made in seconds.
void MakeVersions(const QString &folder, int versions)
{
    git_libgit2_init();
    git_repository *repo = nullptr;
    Check(git_repository_init(&repo, QFile::encodeName(folder).constData(), 0));
    git_signature *sig = nullptr;
    Check(git_signature_now(&sig, "Mill 1", "vespira@bench"));
    git_oid parent{};
    bool hasParent = false;
    for (int i = 0; i < versions; ++i) {
        const QByteArray bytes = Program(1 + i % 2000, i);
        git_oid blob;
        Check(git_blob_create_from_buffer(&blob, repo, bytes.constData(), size_t(bytes.size())));
        git_treebuilder *builder = nullptr;
        Check(git_treebuilder_new(&builder, repo, nullptr));
        Check(git_treebuilder_insert(nullptr, builder, "O1234.NC", &blob, GIT_FILEMODE_BLOB));
        git_oid treeId;
        Check(git_treebuilder_write(&treeId, builder));
        git_treebuilder_free(builder);
        git_tree *tree = nullptr;
        Check(git_tree_lookup(&tree, repo, &treeId));
        git_commit *parentCommit = nullptr;
        if (hasParent)
            Check(git_commit_lookup(&parentCommit, repo, &parent));
        const git_commit *parents[] = {parentCommit};
        const QByteArray message = "Mill 1 punched O1234 (" + QByteArray::number(bytes.size()) +
                                   " bytes, 1 line changed)\n";
        Check(git_commit_create(&parent, repo, i + 1 == versions ? "HEAD" : nullptr, sig, sig,
                                nullptr, message.constData(), tree, hasParent ? 1 : 0, parents));
        hasParent = true;
        git_commit_free(parentCommit);
        git_tree_free(tree);
    }
    git_signature_free(sig);
    git_repository_free(repo);
}

struct TFigure {
    double WallMs;
    double CpuMs;
};

template <typename F> TFigure Measure(int rounds, F step)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        const double cpuBefore = CpuMs();
        timer.start();
        step(i);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - cpuBefore);
    }
    return {Median(wall), Median(cpu)};
}

void Print(const char *name, const TFigure &figure)
{
    std::printf("%-34s wall %7.2f ms   cpu %7.2f ms\n", name, figure.WallMs, figure.CpuMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int versions = IntArgument(argc, argv, 1, 10000, 1);
    const int rounds = IntArgument(argc, argv, 2, 50, 1);

    QTemporaryDir dir;
    const QString withHistory = dir.filePath(u"history"_s);
    QDir().mkpath(withHistory);
    QElapsedTimer setup;
    setup.start();
    MakeVersions(withHistory, versions);
    std::printf("%d versions of a %d-byte program made in %.1f s\n", versions, ProgramBytes,
                double(setup.elapsed()) / 1000.0);

    const QString file = withHistory + u"/O1234.NC"_s;
    THistory history(withHistory, true);
    Write(file, Program(1, versions));
    history.Commit(file, u"Mill 1"_s, u"punched"_s); // the index, written once

    // The commit alone: a program changed on one line.
    Print("commit of a 100 kB program", Measure(rounds, [&](int i) {
              Write(file, Program(1 + i % 2000, 100000 + i));
              history.Commit(file, u"Mill 1"_s, u"punched"_s);
          }));

    // A store as the server makes it: the program has come in under a temporary name.
    const QString temporary = withHistory + u"/.vespira-receive-bench"_s;
    Print("store, history on", Measure(rounds, [&](int i) {
              Write(temporary, Program(1 + i % 2000, 200000 + i));
              history.KeepOutsideEdit(file);
              std::rename(QFile::encodeName(temporary).constData(),
                          QFile::encodeName(file).constData());
              const THistory::TCommit commit = history.Commit(file, u"Mill 1"_s, u"punched"_s);
              Q_UNUSED(commit);
          }));

    const QString plain = dir.filePath(u"plain"_s);
    QDir().mkpath(plain + u"/Backup"_s);
    const QString plainFile = plain + u"/O1234.NC"_s;
    const QString plainTemporary = plain + u"/.vespira-receive-bench"_s;
    Write(plainFile, Program(1, 0));
    Print("store, history off", Measure(rounds, [&](int i) {
              Write(plainTemporary, Program(1 + i % 2000, 300000 + i));
              const QString backup =
                  BackupPath(plain + u"/Backup/O1234.NC"_s, QDateTime::currentDateTime());
              QFile::rename(plainFile, backup);
              QFile::rename(plainTemporary, plainFile);
              QFile before(backup);
              QFile after(plainFile);
              before.open(QIODevice::ReadOnly);
              after.open(QIODevice::ReadOnly);
              CountLineChanges(before.readAll(), after.readAll());
              const QDir backups(plain + u"/Backup"_s);
              const QStringList dated = BackupsOf(backups.entryList(QDir::Files), u"O1234.NC"_s);
              for (qsizetype b = 0; b < dated.size() - 10; ++b)
                  QFile::remove(backups.filePath(dated.at(b)));
          }));
    // The writing of the temporary file, which both do as the program comes in, is counted in
    // both; what history adds is the difference of the two.
    return 0;
}
