#pragma once

#include <QString>

#include <git2.h>

#include <memory>

// What the history's units share of libgit2: the library started once for the process,
// owners that free its objects, and its errors as the program's Error.
namespace HistoryGit
{

// Starts libgit2 once, whatever thread asks first; it stays started until the process ends.
void EnsureLibrary();

// Raises Error with Context and libgit2's reason when Result is a failure (below zero).
void Check(int Result, const QString &Context);

// libgit2's reason for the last failure of this thread.
QString LastError();

QString OidText(const git_oid &Id);

// This computer's name, as a branch and an e-mail address take it.
QString HostName();

template <auto Free> struct TFree {
    template <typename T> void operator()(T *object) const { Free(object); }
};
using TRepository = std::unique_ptr<git_repository, TFree<git_repository_free>>;
using TCommitPtr = std::unique_ptr<git_commit, TFree<git_commit_free>>;
using TTree = std::unique_ptr<git_tree, TFree<git_tree_free>>;
using TTreeEntry = std::unique_ptr<git_tree_entry, TFree<git_tree_entry_free>>;
using TTreeBuilder = std::unique_ptr<git_treebuilder, TFree<git_treebuilder_free>>;
using TBlob = std::unique_ptr<git_blob, TFree<git_blob_free>>;
using TIndex = std::unique_ptr<git_index, TFree<git_index_free>>;
using TSignature = std::unique_ptr<git_signature, TFree<git_signature_free>>;
using TPatch = std::unique_ptr<git_patch, TFree<git_patch_free>>;
using TObject = std::unique_ptr<git_object, TFree<git_object_free>>;
using TRevwalk = std::unique_ptr<git_revwalk, TFree<git_revwalk_free>>;
using TOdb = std::unique_ptr<git_odb, TFree<git_odb_free>>;
using TRemote = std::unique_ptr<git_remote, TFree<git_remote_free>>;

} // namespace HistoryGit
