// A temporary folder of a test's own, for the files it writes: made fresh
// under the system's temporary directory ($TMPDIR or /tmp), so that copies
// of a test run at once never share a file, and removed with everything in
// it when the object goes.
#pragma once

#include <string>

namespace quorvel::test {

class TempFolder {
public:
    // Throws std::runtime_error when the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file of that name in the folder (the file is not made).
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace quorvel::test
