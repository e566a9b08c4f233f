// ExtractFiles: selection, the processing run under the process-wide lock,
// and the extraction of one entry. Each entry is written to a temporary file
// beside its target and moved over the target only once its size and
// CRC-32 have passed, so a damaged, skipped or cancelled entry, or one the
// disk had no room for, leaves an existing file exactly as it was and no
// partial file beside it.
#include <algorithm>
#include <mutex>

#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/letter_case.h"
#include "platform/temp_file.h"
#include "zip/zip_archiver.h"
#include "zip/zip_entry_path.h"
#include "zip/zip_mask.h"

namespace {

// All processing runs of all archivers in the process share one lock.
std::mutex& processingLock()
{
    static std::mutex lock;
    return lock;
}

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

} // namespace

void TZipBaseArchiver::ExtractFiles(const std::string& mask, int searchAttr, const std::string& exclusionMask)
{
    if (!open_) throw EZipException(ZipNativeError::ArchiveNotOpen, Name);
    if (updateBatch_ > 0) throw EZipException(ZipNativeError::UpdatePending, Name);
    select(mask, searchAttr, exclusionMask);
    processSelected();
}

void TZipBaseArchiver::select(const std::string& mask, int searchAttr, const std::string& exclusionMask)
{
    const TInternalSearchRec search = PrepareSearch(mask, searchAttr, exclusionMask, Options.StorePath);
    for (TDirItem& item : dir_->Items)
        item.selected = SearchSelects(search, item, Options.Recurse);
}

void TZipBaseArchiver::processSelected()
{
    const std::lock_guard<std::mutex> lock(processingLock());
    lastFolder_.clear();
    folders_.Clear();
    buffers_.window.Clear();
    processedCount_ = 0;
    failedCount_ = 0;
    cancel_ = false;
    progressEnabled_ = true;
    selectedCount_ = std::size_t(std::count_if(dir_->Items.begin(), dir_->Items.end(),
                                               [](const TDirItem& item) { return item.selected; }));
    DoOverallProgress(0, kZipOperationExtract, kZipPhaseStart, cancel_);
    // The count is read afresh at each step, as a handler may change the directory.
    for (std::size_t i = 0; !cancel_ && i < dir_->Items.Count(); ++i) {
        TDirItem& item = dir_->Items[i];
        if (!item.selected) continue;
        item.operation = kZipOperationExtract;
        if (!processEntry(item)) break;
    }
    bool ignored = false;
    DoOverallProgress(100, kZipOperationExtract, kZipPhaseEnd, ignored);
}

// One entry with its failure action; false stops the run.
bool TZipBaseArchiver::processEntry(TDirItem& item)
{
    for (;;) {
        int action = kZipActionNext;
        const std::string name = ToBackslashes(item.name);
        try {
            bool confirm = true;
            DoConfirmProcessFile(name, kZipOperationExtract, confirm);
            if (!confirm) return true;
            const std::string root = destinationRoot();
            bool cancel = false;
            DoFileProgress(name, 0, kZipOperationExtract, kZipPhaseStart, cancel);
            if (cancel) return false;
            extractEntry(item, name, root);
            DoFileProgress(name, 100, kZipOperationExtract, kZipPhaseEnd, cancel);
            cancel_ = cancel_ || cancel;
            if (cancel_) return false;
            ++processedCount_;
            return true;
        } catch (const EZipException& e) {
            DoProcessFileFailure(name, kZipOperationExtract, e.NativeError, e.ErrorCode, e.Message(), action);
        }
        if (action == kZipActionRetry) continue;
        ++failedCount_;
        return action == kZipActionNext;
    }
}

std::string TZipBaseArchiver::destinationRoot() const
{
    const std::string root = BaseDir.empty() ? GetCurrentDir() : BaseDir;
    return endsWithSeparator(root) ? root : root + "\\";
}

void TZipBaseArchiver::extractEntry(TDirItem& item, std::string name, const std::string& root)
{
    std::uint32_t attributes = item.header.externalAttributes;
    DoExtractFile(name, attributes, item.comment);
    if (!EntryNameStaysInside(name))
        throw EZipException(ZipNativeError::CannotCreateFile, Name, {PrintableEntryName(name)});
    if (item.damaged) throw EZipException(ZipNativeError::CorruptedEntry, Name);
    if (!Options.CreateDirs) {
        name = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
    } else {
        const std::string folder = root + name.substr(0, name.find_last_of('\\') + 1);
        // A link or junction already in the destination may lead out of it:
        // what would land there is refused like a name that leaves it.
        if (!folders_.Inside(folder, root))
            throw EZipException(ZipNativeError::CannotCreateFile, Name, {PrintableEntryName(name)});
        // Entries of one folder follow each other; it need be made only once.
        if (folder != lastFolder_) {
            if (!ForceDirectories(folder))
                throw EZipException(ZipNativeError::CannotCreateDirectory, Name, {folder});
            folders_.AddedFolders(root, folder);
        }
        lastFolder_ = folder;
    }
    if (item.IsDirectory()) return;

    std::string target = root + name;
    const std::string folder = ExtractFilePath(target);
    // The packages are made where letter case does not tell names apart: an
    // entry over a file named in another case replaces that file, under its
    // own name.
    int existing = -1;
    if (const auto there = folders_.Find(folder, ExtractFileName(target))) {
        target = *there;
        existing = FileGetAttr(target);
    }
    if (kept(name, existing >= 0 ? target : std::string())) return;
    // A directory in the target's place could never be replaced: fail before any data is read.
    if (existing >= 0 && (existing & faDirectory))
        throw EZipException(ZipNativeError::CannotCreateFile, Name, {target});
    if (existing >= 0) {
        if (!Options.ReplaceReadOnly && (existing & faReadOnly)) return;
        if (!overwriteConfirmed(item, name, target)) return;
    }
    if (writeEntry(item, name, target, attributes, existing >= 0) && existing < 0)
        folders_.Added(folder, ExtractFileName(target));
}

// existingTarget is empty when no file is there yet.
bool TZipBaseArchiver::kept(const std::string& name, const std::string& existingTarget)
{
    const std::string fileName = ExtractFileName(name);
    for (const TZipKeptFile& file : KeptFiles) {
        const bool matches = file.byName ? SameName(fileName, file.file)
                                         : !existingTarget.empty() && SameFile(existingTarget, file.file);
        if (!matches) continue;
        if (OnFileKept) OnFileKept(name, file.reason);
        return true;
    }
    return false;
}

bool TZipBaseArchiver::overwriteConfirmed(const TDirItem& item, const std::string& name, std::string& target)
{
    const auto existing = [&] { return std::int32_t(FileGetDosDateTime(target).value_or(0)); };
    const auto entryStamp = std::int32_t(item.DosDateTime());
    switch (Options.OverwriteMode) {
    case TZipOverwriteMode::omPrompt: {
        bool confirm = false;
        DoConfirmOverwrite(name, target, confirm);
        return confirm;
    }
    case TZipOverwriteMode::omAlways:
        return true;
    case TZipOverwriteMode::omNever:
        return false;
    case TZipOverwriteMode::omIfNewer:
        return existing() < entryStamp;
    case TZipOverwriteMode::omIfOlder:
        return existing() > entryStamp;
    }
    return false;
}

// True when the entry's file was written.
bool TZipBaseArchiver::writeEntry(const TDirItem& item, const std::string& name, const std::string& target,
                                  std::uint32_t attributes, bool replacing)
{
    TTempFile temp(target, replacing);
    TFileStream* const output = temp.Stream();
    if (!output) throw EZipException(ZipNativeError::CannotCreateFile, Name, {target});
    const TEntryReadOutcome outcome = ReadEntryData(*stream_, item, *output, readHooks(item, name), buffers_);
    if (Options.FlushBuffers && OnRemovableDrive(target)) output->Flush();
    if (outcome == TEntryReadOutcome::WriteFailed) {
        const int error = output->OutOfSpace() ? ZipNativeError::DiskFull : ZipNativeError::CorruptedEntry;
        throw EZipException(error, Name, {target});
    }
    if (outcome == TEntryReadOutcome::Cancelled) cancel_ = true;
    if (outcome == TEntryReadOutcome::Failed && !ExtractCorruptedFiles)
        throw EZipException(ZipNativeError::CorruptedEntry, Name);
    if (outcome == TEntryReadOutcome::Skipped || outcome == TEntryReadOutcome::Cancelled) return false;
    // Time and attributes go on through the open file: the target appears
    // with them already set, and no path is looked up again.
    output->SetDosDateTime(item.DosDateTime());
    if (Options.SetAttributes) output->SetAttr(int(attributes));
    if (!temp.Commit()) throw EZipException(ZipNativeError::CannotCreateFile, Name, {target});
    return true;
}

TEntryReadHooks TZipBaseArchiver::readHooks(const TDirItem& item, const std::string& name)
{
    TEntryReadHooks hooks;
    hooks.password = &Password;
    hooks.stopPastDeclaredSize = !ExtractCorruptedFiles;
    hooks.progress = [this, name](double share) {
        if (!progressEnabled_) return true;
        bool cancel = false;
        DoFileProgress(name, share * 100, kZipOperationExtract, kZipPhaseRunning, cancel);
        if (!cancel) {
            const double overall =
                (share + double(processedCount_)) / double(std::max<std::size_t>(selectedCount_, 1));
            DoOverallProgress(overall * 100, kZipOperationExtract, kZipPhaseRunning, cancel);
        }
        cancel_ = cancel_ || cancel;
        return !cancel;
    };
    hooks.requestPassword = [this, &item] {
        bool skip = false;
        DoPassword(item.name, Password, skip);
        return !skip;
    };
    return hooks;
}
