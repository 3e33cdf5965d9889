#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace database {

// The image folder as the database sees it: the only place where it looks at,
// lists or deletes files. Whatever a catalogue entry says, a path counts as a
// picture of this folder only when it names a regular file (not a link, not a
// folder) whose real parent folder is the real image folder, so "..", absolute
// paths elsewhere and links never lead outside. The catalogue file itself is
// never taken for a picture.
class CImageFolder {
public:
    // `folderPath` may be empty: such a folder owns nothing.
    explicit CImageFolder(std::string folderPath = {});

    const std::string& GetPath() const { return m_path; }
    // The catalogue file of this folder: the folder path followed by "/pic_info.xml".
    std::string GetCatalogueFilePath() const;

    // True when `path` names a regular file directly inside the folder.
    bool HoldsFile(const std::string& path) const;
    // True when `path` names a picture the database may show or delete: a file the
    // folder holds that is not the catalogue file.
    bool HoldsPicture(const std::string& path) const;
    // Deletes `path` when HoldsPicture(path); true when the file is gone afterwards
    // because of this call. Refuses everything else and then returns false.
    bool DeletePicture(const std::string& path) const;
    // The one place that removes a file: deletes `path` when HoldsFile(path), never
    // following a link, together with its thumbnails in the desktop's shared
    // thumbnail cache; true when this call removed it. Refuses everything else.
    bool DeleteFile(const std::string& path) const;
    // The folder path, "/" and the name of every regular file whose name ends in
    // ".jpg" without regard to case, in no particular order. Links are not listed.
    std::vector<std::string> ListJpegFiles() const;

    // The clean-up of unnamed pictures deletes files the program did not store, so
    // it may only run in a folder that is the program's own: the default image
    // folder, or a folder holding the own-folder mark, which is written only when
    // the folder was created for the saver or held no pictures when it was chosen.
    // A folder of the user's own photographs never gets the mark.
    bool IsOwnFolder() const;
    // True when ListJpegFiles finds at least one picture.
    bool HoldsAnyPicture() const;
    // Writes the own-folder mark when the folder exists and holds no picture. True
    // when the folder is the program's own afterwards (IsOwnFolder).
    bool ClaimIfFreeOfPictures() const;

    // Storing a new picture all or nothing, in two steps, so the second can run
    // under the catalogue lock together with the catalogue entry:
    // Writes `size` bytes to a new temporary file of the folder (named with
    // kTemporaryPrefix) and flushes it; returns its name, or "" with `error` set.
    // The file gets the mode the user's umask leaves of 0666.
    std::string WriteTemporaryFile(const char* data, std::size_t size, std::string& error) const;
    // Gives the temporary file the first of `names` that no file of the folder
    // has; an existing file is never replaced. Returns the picture's path (the
    // folder path, "/" and the name), or "" with `error` set; the temporary file
    // is gone either way. Names that are no plain file name, or the catalogue's,
    // are refused.
    std::string CommitTemporaryFile(const std::string& temporary, const std::vector<std::string>& names,
                                    std::string& error) const;
    // Removes the temporary files of stores that never ended (a killed process).
    // Only for the holder of the folder's update lock.
    void RemoveTemporaryFiles() const;

    // The mark's file name inside the folder.
    static constexpr const char* kOwnFolderMarkName = ".zandoro-own-folder";
    // The start of the temporary files' names.
    static constexpr const char* kTemporaryPrefix = ".zandoro-download-";

    // The part of `path` after its last "/" (all of it when there is none).
    static std::string FileNameOf(const std::string& path);
    // The part of `path` before its last "/"; "." when there is none, "/" for a
    // file in the root folder.
    static std::string FolderOf(const std::string& path);

private:
    std::string RealFolder() const;

    std::string m_path;
};

}
