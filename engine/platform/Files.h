#pragma once
#include <optional>
#include <string>

namespace engine {

// The persistent data folder and whole-file access.
class Files {
public:
    // The data folder: --data-dir, else $XDG_DATA_HOME/ballsort, else ~/.local/share/ballsort.
    static const std::string& PersistentDataPath();
    // Overrides the data folder; "" drops the override so the environment is read again.
    static void SetPersistentDataPath(const std::string& pPath);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool EnsureFolder(const std::string& pPath);

    static bool Exists(const std::string& pPath);
    // The whole file, or nullopt when it is missing or unreadable (the latter is logged).
    static std::optional<std::string> ReadAll(const std::string& pPath);
    // Writes to a temporary file beside pPath, syncs it, renames it over pPath and syncs
    // the folder, so a reader sees either the old or the new contents, never a mix.
    static bool WriteAtomic(const std::string& pPath, const std::string& pContents);
    // Removes a file; true when it is gone afterwards (also when it never existed).
    static bool Delete(const std::string& pPath);
    // Removes the temporary files WriteAtomic left in pFolder when a process was killed between
    // writing and renaming them: only names of its own form whose writing process is gone.
    // Returns how many were removed.
    static int RemoveStaleTemporaries(const std::string& pFolder);
};

}  // namespace engine
