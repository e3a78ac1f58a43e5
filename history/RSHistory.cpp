/*
 * Keeps every saved version of a program file as a commit in the git repository that holds its
 * folder. THistory opens or creates that repository. Commit reads the file whole, maps it to a
 * repository-relative path with PathOf, and hands it to TState::CommitBytes. CommitBytes writes a
 * commit on HEAD whose tree is the last one with only that file replaced, and also updates the
 * index. Commits that threw wait in Pending and are retried before the next one. Versions,
 * Content, Diff and Restore read the history back. TReceiveHistory wraps one received file,
 * recording failures in Failure instead of throwing.
 */
#include "history/RSHistory.h"

#include "history/RSGit.h"
#include "platform/Error.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>

#include <git2.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace HistoryGit;

namespace
{

// A version is held in memory whole: a larger file (far beyond a machine's usual 64 MB limit
// of a punched program) is kept out of the history.
constexpr qint64 MaxFileBytes = qint64(256) << 20;

// Throws Error when the path cannot be opened as a regular file or is larger than MaxFileBytes.
// Every version taken from disk, for a commit or a comparison, is read through here.
QByteArray ReadWhole(const QString &path)
{
    // A FIFO or device in a program's place is never waited on.
    QFile file(path);
    QString why;
    if (!TextFile::openRegular(file, QIODevice::ReadOnly, why))
        throw Error(TextFile::cannotRead(path, why));
    if (file.size() > MaxFileBytes)
        throw Error(THistory::tr("The file \"%1\" is too large for the history.").arg(path));
    return file.readAll();
}

// Commits of several objects on one repository (two machines sharing a folder) take turns:
// the branch moves only from the commit it was on.
QMutex &RepositoryLock(const QString &gitDir)
{
    static QMutex guard;
    static QHash<QString, QMutex *> locks;
    const QMutexLocker locker(&guard);
    // A new key gives a null pointer by reference, which is filled once. Guard only covers the
    // lookup, so commits to different repositories run side by side while those to one repository
    // queue.
    QMutex *&lock = locks[gitDir];
    if (!lock)
        lock = new QMutex;
    return *lock;
}

// A name git takes in a signature: no angle brackets or line ends.
QByteArray SignatureName(const QString &name)
{
    QString clean = name;
    for (QChar &c : clean) {
        // Brackets and control characters become spaces, and simplified() folds and trims them.
        // "Mill <1>\n" becomes "Mill 1", and a name left empty becomes "Vespira".
        if (c == u'<' || c == u'>' || c.category() == QChar::Other_Control)
            c = u' ';
    }
    clean = clean.simplified();
    return (clean.isEmpty() ? u"Vespira"_s : clean).toUtf8();
}

git_diff_options DiffOptions(bool ignoreBlanks)
{
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    options.context_lines = 3;
    // Lines that differ only in spaces or tabs then count as unchanged.
    if (ignoreBlanks)
        options.flags |= GIT_DIFF_IGNORE_WHITESPACE;
    return options;
}

// Line counts of a patch with the line numbers themselves. Removed lines are numbered in the old
// text and added lines in the new, as Diff passes them on.
struct TPatchFacts {
    TLineChanges Changes;
    QList<int> RemovedLines;
    QList<int> AddedLines;
};

TPatchFacts Facts(git_patch *patch)
{
    TPatchFacts facts;
    // Every line of every hunk is visited. Context lines fall in neither count, and a line that
    // cannot be fetched is skipped rather than failing the count.
    for (size_t h = 0; h < git_patch_num_hunks(patch); ++h) {
        const int lines = git_patch_num_lines_in_hunk(patch, h);
        for (int l = 0; l < lines; ++l) {
            const git_diff_line *line = nullptr;
            if (git_patch_get_line_in_hunk(&line, patch, h, size_t(l)) < 0)
                continue;
            if (line->origin == GIT_DIFF_LINE_ADDITION) {
                ++facts.Changes.Added;
                facts.AddedLines << line->new_lineno;
            } else if (line->origin == GIT_DIFF_LINE_DELETION) {
                ++facts.Changes.Removed;
                facts.RemovedLines << line->old_lineno;
            }
        }
    }
    return facts;
}

// Diffs two buffers in memory, naming both sides Path in the patch header. A failure of libgit2
// becomes Error.
TPatch PatchOf(const QByteArray &before, const QByteArray &after, const QByteArray &path,
               bool ignoreBlanks)
{
    const git_diff_options options = DiffOptions(ignoreBlanks);
    git_patch *patch = nullptr;
    Check(git_patch_from_buffers(&patch, before.constData(), size_t(before.size()),
                                 path.constData(), after.constData(), size_t(after.size()),
                                 path.constData(), &options),
          THistory::tr("The difference cannot be made"));
    return TPatch(patch);
}

} // namespace

TLineChanges CountLineChanges(const QByteArray &before, const QByteArray &after)
{
    EnsureLibrary();
    // The library is started here as well, since a line count may be asked for with no THistory
    // open.
    return Facts(PatchOf(before, after, QByteArray(), false).get()).Changes;
}

QString HistoryMessage(const QString &Subject, qint64 Bytes, const THistory::TCommit &Commit)
{
    // The same words on every computer: a shop reads its history with git's own tools.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const int changed = Commit.Changes.Changed();
    // For Subject "Mill 1 received O1234", 1500 bytes and Changed() giving 3, the text is "Mill 1
    // received O1234 (1,500 bytes, 3 lines changed)". A new file reads "(1,500 bytes, new)".
    const QString what = Commit.New ? u"new"_s
                                    : english.toString(changed) +
                                          (changed == 1 ? " line changed"_L1 : " lines changed"_L1);
    return Subject + u" ("_s + english.toString(Bytes) +
           (Bytes == 1 ? " byte, "_L1 : " bytes, "_L1) + what + u')';
}

// The open repository, its work tree and git folder as cleaned paths, the e-mail used in
// signatures, and the commits waiting for a retry.
struct THistory::TState {
    TRepository Repository;
    QString WorkTree;
    QString GitDir;
    QByteArray Email;
    // Commits that failed, tried again before the next one.
    struct TPending {
        QString File;
        QString Author;
        QString Verb;
        QString Note;
    };
    // Kept in order of failure. Commit takes entries out as it retries them.
    QList<TPending> Pending;

    // The commit HEAD is on; null on a branch with no commit yet.
    TCommitPtr Head() const
    {
        git_oid id;
        const int rc = git_reference_name_to_id(&id, Repository.get(), "HEAD");
        // A freshly initialised repository has no commit yet, so a null head makes the first
        // commit a root with no parent.
        if (rc == GIT_ENOTFOUND || rc == GIT_EUNBORNBRANCH)
            return nullptr;
        Check(rc, THistory::tr("The repository's last version cannot be read"));
        git_commit *commit = nullptr;
        Check(git_commit_lookup(&commit, Repository.get(), &id),
              THistory::tr("The repository's last version cannot be read"));
        return TCommitPtr(commit);
    }

    // The blob of Path in the commit's tree; false when the tree does not hold it.
    bool EntryOf(git_commit *commit, const QByteArray &path, git_oid &blob,
                 git_filemode_t *mode = nullptr) const
    {
        if (!commit)
            return false;
        git_tree *tree = nullptr;
        Check(git_commit_tree(&tree, commit), THistory::tr("A version cannot be read"));
        const TTree owned(tree);
        git_tree_entry *entry = nullptr;
        // A path missing from the tree gives false. So does an entry that is a folder rather than
        // a blob.
        if (git_tree_entry_bypath(&entry, tree, path.constData()) < 0)
            return false;
        const TTreeEntry ownedEntry(entry);
        if (git_tree_entry_type(entry) != GIT_OBJECT_BLOB)
            return false;
        git_oid_cpy(&blob, git_tree_entry_id(entry));
        if (mode)
            *mode = git_tree_entry_filemode(entry);
        return true;
    }

    QByteArray BlobContent(const git_oid &id) const
    {
        git_blob *blob = nullptr;
        Check(git_blob_lookup(&blob, Repository.get(), &id),
              THistory::tr("A version cannot be read"));
        const TBlob owned(blob);
        return QByteArray(static_cast<const char *>(git_blob_rawcontent(blob)),
                          qsizetype(git_blob_rawsize(blob)));
    }

    THistory::TCommit CommitBytes(const QByteArray &path, const QByteArray &bytes,
                                  const std::function<QString(const TCommit &)> &message,
                                  const QString &author)
    {
        // The lock is held from reading HEAD to moving it, so two objects on one repository never
        // build on the same head.
        const QMutexLocker locker(&RepositoryLock(GitDir));
        THistory::TCommit result;
        const TCommitPtr head = Head();
        git_oid oldBlob;
        // An existing file keeps its recorded file mode. A new file is a plain blob.
        git_filemode_t mode = GIT_FILEMODE_BLOB;
        const bool had = EntryOf(head.get(), path, oldBlob, &mode);
        git_oid newBlob;
        // The bytes as they are: no filter of the repository's attributes changes a program.
        Check(git_blob_create_from_buffer(&newBlob, Repository.get(), bytes.constData(),
                                          size_t(bytes.size())),
              THistory::tr("The version cannot be written"));
        // Equal bytes give the same blob id. An unchanged file returns here before Made is set,
        // and no commit is written.
        if (had && git_oid_equal(&oldBlob, &newBlob))
            return result;
        result.New = !had;
        // Only a changed file gets line counts, taken against its last committed bytes. A new one
        // is marked New instead.
        if (had)
            result.Changes = Facts(PatchOf(BlobContent(oldBlob), bytes, path, false).get()).Changes;

        // The tree of the last version with this one file changed: nothing else of the work
        // tree or the index goes in.
        git_tree *baseTree = nullptr;
        if (head)
            Check(git_commit_tree(&baseTree, head.get()), THistory::tr("A version cannot be read"));
        TTree base(baseTree);
        // With no head there is no tree to start from, so an empty tree is written and used as the
        // base.
        if (!base) {
            git_treebuilder *builder = nullptr;
            Check(git_treebuilder_new(&builder, Repository.get(), nullptr),
                  THistory::tr("The version cannot be written"));
            const TTreeBuilder ownedBuilder(builder);
            git_oid empty;
            Check(git_treebuilder_write(&empty, builder),
                  THistory::tr("The version cannot be written"));
            Check(git_tree_lookup(&baseTree, Repository.get(), &empty),
                  THistory::tr("The version cannot be written"));
            base.reset(baseTree);
        }
        git_tree_update update = {};
        update.action = GIT_TREE_UPDATE_UPSERT;
        update.id = newBlob;
        update.filemode = mode;
        update.path = path.constData();
        git_oid treeId;
        Check(git_tree_create_updated(&treeId, Repository.get(), base.get(), 1, &update),
              THistory::tr("The version cannot be written"));
        git_tree *tree = nullptr;
        Check(git_tree_lookup(&tree, Repository.get(), &treeId),
              THistory::tr("The version cannot be written"));
        const TTree newTree(tree);

        // The index takes the file too, so that git status shows it as committed; the lock of
        // another git on it fails the commit before anything moves.
        git_index *indexPtr = nullptr;
        Check(git_repository_index(&indexPtr, Repository.get()),
              THistory::tr("The repository's index cannot be read"));
        const TIndex index(indexPtr);
        // Force is set, so the index is reread from disk and changes by another git are kept
        // rather than overwritten.
        Check(git_index_read(indexPtr, 1), THistory::tr("The repository's index cannot be read"));
        git_index_entry entry = {};
        entry.mode = mode;
        entry.id = newBlob;
        entry.path = path.constData();
        entry.file_size = uint32_t(bytes.size());
        Check(git_index_add(indexPtr, &entry),
              THistory::tr("The repository's index cannot be written"));
        Check(git_index_write(indexPtr), THistory::tr("The repository's index cannot be written"));

        git_signature *authorSig = nullptr;
        // The author is the caller's name made fit for a signature, while the committer is always
        // "Vespira". Both carry the host's e-mail.
        Check(git_signature_now(&authorSig, SignatureName(author).constData(), Email.constData()),
              THistory::tr("The version cannot be written"));
        const TSignature ownedAuthor(authorSig);
        git_signature *committer = nullptr;
        Check(git_signature_now(&committer, "Vespira", Email.constData()),
              THistory::tr("The version cannot be written"));
        const TSignature ownedCommitter(committer);
        // The message is built only now, so its callback sees New and Changes already filled in.
        const QByteArray text = message(result).toUtf8() + '\n';
        const git_commit *parents[] = {head.get()};
        git_oid commitId;
        // The branch moves only from the commit read above: a commit that another git made
        // meanwhile fails this one, which the next commit catches up.
        Check(git_commit_create(&commitId, Repository.get(), "HEAD", authorSig, committer, nullptr,
                                text.constData(), tree, head ? 1 : 0, parents),
              THistory::tr("The version cannot be committed"));
        result.Made = true;
        result.Id = OidText(commitId);
        return result;
    }
};

THistory::THistory(const QString &Folder, bool Create) : d(std::make_unique<TState>())
{
    EnsureLibrary();
    const QByteArray folder =
        QFile::encodeName(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()));
    git_repository *repository = nullptr;
    // With no flags libgit2 also searches the folders above, so a program folder inside a larger
    // repository uses that one.
    int rc = git_repository_open_ext(&repository, folder.constData(), 0, nullptr);
    bool made = false;
    // A repository is made in the folder itself only when none is found and Create allows it. Any
    // other failure to open is reported through Check.
    if (rc == GIT_ENOTFOUND && Create) {
        rc = git_repository_init(&repository, folder.constData(), 0);
        made = rc == 0;
    }
    if (rc == GIT_ENOTFOUND)
        throw Error(THistory::tr("The folder \"%1\" lies in no git repository.").arg(Folder));
    Check(rc, THistory::tr("The git repository of \"%1\" cannot be opened").arg(Folder));
    d->Repository.reset(repository);
    const char *workdir = git_repository_workdir(repository);
    // A bare repository has no work tree for files to lie in, so it is refused.
    if (!workdir)
        throw Error(THistory::tr("The git repository of \"%1\" has no work tree.").arg(Folder));
    d->WorkTree = QDir::cleanPath(QFile::decodeName(workdir));
    d->GitDir = QDir::cleanPath(QFile::decodeName(git_repository_path(repository)));
    // On a host "Shop-PC" this gives "vespira@Shop-PC".
    d->Email = "vespira@" + HostName().toUtf8();
    if (made) {
        // What the server keeps beside the programs is no program: git status passes over it.
        // The list lives in the repository's own folder, not among the machine's files.
        QFile exclude(d->GitDir + u"/info/exclude"_s);
        // The exclude list is appended only when this object made the repository, never to one
        // that already existed.
        if (QDir().mkpath(d->GitDir + u"/info"_s) && exclude.open(QIODevice::Append))
            exclude.write("/Backup/\n/Incomplete/\n.vespira-receive-*\n.*.part-*\n");
    }
}

THistory::~THistory() = default;

QString THistory::WorkTree() const
{
    return d->WorkTree;
}

// Gives the file's path relative to the work tree. With work tree /srv/progs,
// "/srv/progs/Mill/O1234.NC" gives "Mill/O1234.NC". "/srv/other/O1.NC" gives "../other/O1.NC", and
// that and anything under .git/ are refused with Error.
QString THistory::PathOf(const QString &File) const
{
    // The folder as the system resolves it (a link to it, /tmp on some systems), the file's
    // own name as it is: the file may be missing.
    const QFileInfo file(File);
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // A folder that does not exist cannot be resolved, so its absolute path is used as written.
    if (folder.isEmpty())
        folder = file.absolutePath();
    const QString root = QFileInfo(d->WorkTree).canonicalFilePath();
    const QString relative =
        QDir(root.isEmpty() ? d->WorkTree : root).relativeFilePath(folder + u'/' + file.fileName());
    if (relative.startsWith("../"_L1) || relative == ".."_L1 || QDir::isAbsolutePath(relative) ||
        relative.startsWith(".git/"_L1))
        throw Error(THistory::tr("The file \"%1\" lies outside the repository \"%2\".")
                        .arg(File, d->WorkTree));
    return relative;
}

THistory::TCommit THistory::Commit(const QString &File, const QString &Author, const QString &Verb,
                                   const QString &Note)
{
    // What failed before goes first, unless this commit takes the same file now.
    d->Pending.removeIf([&File](const TState::TPending &p) { return p.File == File; });
    while (!d->Pending.isEmpty()) {
        const TState::TPending pending = d->Pending.first();
        // A queued file that no longer exists is dropped without a try.
        if (QFileInfo::exists(pending.File)) {
            try {
                Commit(pending.File, pending.Author, pending.Verb, pending.Note);
            } catch (const Error &) {
                // Each retry is a full Commit, which first takes its own file out of Pending. One
                // that fails again is queued anew by its own catch, and the loop stops so the file
                // asked for now is still committed.
                break;
            }
        }
        d->Pending.removeIf(
            [&pending](const TState::TPending &p) { return p.File == pending.File; });
    }
    try {
        const QByteArray bytes = ReadWhole(File);
        // "O1234.NC" gives "O1234", and with Author "Mill 1" and Verb "received" the subject is
        // "Mill 1 received O1234".
        const QString program = QFileInfo(File).completeBaseName();
        return d->CommitBytes(
            PathOf(File).toUtf8(), bytes,
            [&](const TCommit &c) {
                return HistoryMessage(Author + u' ' + Verb + u' ' + program + Note, bytes.size(),
                                      c);
            },
            Author);
    } catch (const Error &) {
        // Whatever failed, whether reading, the path or git, queues this file for the next commit
        // and is then passed to the caller.
        d->Pending << TState::TPending{File, Author, Verb, Note};
        throw;
    }
}

// Commits the file as it lies on disk, under the name Vespira, when it differs from the last
// version. An edit made outside the program then becomes a version of its own before anything
// overwrites it. Returns whether a commit was made, and false for a missing or non-regular file.
bool THistory::KeepOutsideEdit(const QString &File)
{
    if (!QFileInfo(File).isFile())
        return false;
    const QByteArray bytes = ReadWhole(File);
    const QString program = QFileInfo(File).completeBaseName();
    return d
        ->CommitBytes(
            PathOf(File).toUtf8(), bytes,
            [&](const TCommit &c) {
                return HistoryMessage(program + " changed outside Vespira"_L1, bytes.size(), c);
            },
            u"Vespira"_s)
        .Made;
}

QString THistory::Resolve(const QString &Version) const
{
    git_object *object = nullptr;
    // Takes any revision text libgit2 parses, such as a short id, "HEAD~1" or a branch name. It is
    // peeled to its commit and given back as the full hex id.
    if (git_revparse_single(&object, d->Repository.get(), Version.toUtf8().constData()) < 0)
        throw Error(THistory::tr("There is no version \"%1\".").arg(Version));
    const TObject owned(object);
    git_object *commit = nullptr;
    if (git_object_peel(&commit, object, GIT_OBJECT_COMMIT) < 0)
        throw Error(THistory::tr("There is no version \"%1\".").arg(Version));
    const TObject ownedCommit(commit);
    return OidText(*git_object_id(commit));
}

QList<THistoryVersion> THistory::Versions(const QString &File) const
{
    const QByteArray path = PathOf(File).toUtf8();
    QList<THistoryVersion> versions;
    const TCommitPtr head = d->Head();
    // With no commit on the branch there is nothing to list.
    if (!head)
        return versions;
    git_revwalk *walkPtr = nullptr;
    Check(git_revwalk_new(&walkPtr, d->Repository.get()),
          THistory::tr("The history cannot be read"));
    const TRevwalk walk(walkPtr);
    // The walk runs from HEAD through every ancestor, newest first, with parents after their
    // children.
    git_revwalk_sorting(walkPtr, GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME);
    Check(git_revwalk_push(walkPtr, git_commit_id(head.get())),
          THistory::tr("The history cannot be read"));
    git_oid id;
    while (git_revwalk_next(&id, walkPtr) == 0) {
        git_commit *commitPtr = nullptr;
        Check(git_commit_lookup(&commitPtr, d->Repository.get(), &id),
              THistory::tr("The history cannot be read"));
        const TCommitPtr commit(commitPtr);
        git_oid blob;
        if (!d->EntryOf(commitPtr, path, blob))
            continue;
        // A version is a commit that changed the file, not one that only carried it on.
        bool same = false;
        // Only the first parent is compared, and a root commit that holds the file always counts
        // as a version.
        if (git_commit_parentcount(commitPtr) > 0) {
            git_commit *parentPtr = nullptr;
            if (git_commit_parent(&parentPtr, commitPtr, 0) == 0) {
                const TCommitPtr parent(parentPtr);
                git_oid before;
                same = d->EntryOf(parentPtr, path, before) && git_oid_equal(&before, &blob);
            }
        }
        if (same)
            continue;
        THistoryVersion version;
        version.Id = OidText(id);
        version.ShortId = version.Id.left(7);
        const git_signature *author = git_commit_author(commitPtr);
        version.Time = QDateTime::fromSecsSinceEpoch(author->when.time).toLocalTime();
        version.Author = QString::fromUtf8(author->name);
        version.Message = QString::fromUtf8(git_commit_summary(commitPtr));
        size_t size = 0;
        git_object_t type = GIT_OBJECT_BLOB;
        git_odb *odb = nullptr;
        // The size is read from the object header without loading the blob. If that fails, Size
        // keeps its default.
        if (git_repository_odb(&odb, d->Repository.get()) == 0) {
            const TOdb ownedOdb(odb);
            if (git_odb_read_header(&size, &type, odb, &blob) == 0)
                version.Size = qint64(size);
        }
        versions << version;
    }
    return versions;
}

QByteArray THistory::Content(const QString &File, const QString &Version) const
{
    // An empty version means the file on disk now, not any commit.
    if (Version.isEmpty())
        return ReadWhole(File);
    const QString id = Resolve(Version);
    git_oid oid;
    // Resolve always returns a full hex id, so this parse takes all of it.
    git_oid_fromstr(&oid, id.toLatin1().constData());
    git_commit *commitPtr = nullptr;
    Check(git_commit_lookup(&commitPtr, d->Repository.get(), &oid),
          THistory::tr("A version cannot be read"));
    const TCommitPtr commit(commitPtr);
    git_oid blob;
    if (!d->EntryOf(commitPtr, PathOf(File).toUtf8(), blob))
        throw Error(
            THistory::tr("The version %1 holds no file \"%2\".").arg(Version, PathOf(File)));
    return d->BlobContent(blob);
}

THistoryDiff THistory::Diff(const QString &File, const QString &From, const QString &To,
                            bool IgnoreBlanks) const
{
    const QString path = PathOf(File);
    // From defaults to HEAD and an empty To reads the disk, so Diff(File, "", "") shows what has
    // changed since the last commit.
    const QByteArray before = Content(File, From.isEmpty() ? u"HEAD"_s : From);
    const QByteArray after = Content(File, To);
    const TPatch patch = PatchOf(before, after, path.toUtf8(), IgnoreBlanks);
    TPatchFacts facts = Facts(patch.get());
    THistoryDiff diff;
    diff.Changes = facts.Changes;
    diff.RemovedLines = std::move(facts.RemovedLines);
    diff.AddedLines = std::move(facts.AddedLines);
    // Without hunks, whether contents are equal or differ only in blanks being ignored, Unified
    // stays empty while the counts are still given.
    if (git_patch_num_hunks(patch.get()) > 0) {
        git_buf buf = GIT_BUF_INIT;
        Check(git_patch_to_buf(&buf, patch.get()), THistory::tr("The difference cannot be made"));
        diff.Unified = QByteArray(buf.ptr, qsizetype(buf.size));
        git_buf_dispose(&buf);
    }
    return diff;
}

THistory::TCommit THistory::Restore(const QString &File, const QString &Version,
                                    const QString &Author)
{
    // The version is resolved before KeepOutsideEdit can move HEAD, so a name like "HEAD~1" still
    // means the commit the caller saw.
    const QString id = Resolve(Version);
    const QByteArray content = Content(File, id);
    // The current file is saved as a version first, so restoring never loses an edit nobody
    // committed.
    KeepOutsideEdit(File);
    QSaveFile file(File);
    // QSaveFile writes a temporary file and replaces the original only on commit(), so a failed
    // write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Error(
            THistory::tr("The file \"%1\" cannot be written: %2").arg(File, file.errorString()));
    // The note carries the short id, as in "Mill 1 restored O1234 from 3f2a9c1".
    return Commit(File, Author, u"restored"_s, u" from "_s + id.left(7));
}

TReceiveHistory::TReceiveHistory(const QString &Folder, const QString &File, const QString &Machine,
                                 bool On)
    : m_file(File), m_machine(Machine)
{
    // History is kept only when it is turned on, a folder is given, and the file lies in that
    // folder or below it.
    if (!On || Folder.isEmpty())
        return;
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    const QString fileFolder = QFileInfo(QFileInfo(File).absolutePath()).canonicalFilePath();
    // The '/' keeps "/progs2" from matching the folder "/progs". A folder that cannot be resolved
    // also turns history off.
    if (folder.isEmpty() || (fileFolder != folder && !fileFolder.startsWith(folder + u'/')))
        return;
    try {
        m_history = std::make_unique<THistory>(Folder, true);
        // Any outside edit is saved before the receive overwrites the file. An error is kept in
        // Failure so the receive still goes on.
        m_history->KeepOutsideEdit(File);
    } catch (const Error &error) {
        Failure = error.message();
    }
}

TReceiveHistory::~TReceiveHistory() = default;

void TReceiveHistory::Commit()
{
    // Nothing is committed when history is off or the receive left no file behind. Failures go to
    // Failure, as in the constructor.
    if (!m_history || !QFileInfo(m_file).isFile())
        return;
    try {
        m_history->Commit(m_file, m_machine, u"received"_s);
    } catch (const Error &error) {
        Failure = error.message();
    }
}
