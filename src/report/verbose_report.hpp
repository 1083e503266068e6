// The verbose report: a block per drive, with the file-system flags decoded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/drive_walk.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {

// The file-system flags the report names, in the order it lists them; each
// entry's comment is the platform's name of the bit.
inline constexpr std::array<std::pair<std::uint32_t, std::string_view>, 13> FS_FLAG_NAMES = {{
    {fs_flag::CASE_SENSITIVE, "Case Sensitive"},        // FILE_CASE_SENSITIVE_SEARCH
    {fs_flag::CASE_PRESERVED, "Case Preserved"},        // FILE_CASE_PRESERVED_NAMES
    {fs_flag::UNICODE_NAMES, "Unicode Names"},          // FILE_UNICODE_ON_DISK
    {fs_flag::PERSISTENT_ACLS, "Persistent ACLs"},      // FILE_PERSISTENT_ACLS
    {fs_flag::FILE_COMPRESSION, "File Compression"},    // FILE_FILE_COMPRESSION
    {fs_flag::VOLUME_QUOTAS, "Volume Quotas"},          // FILE_VOLUME_QUOTAS
    {fs_flag::SPARSE_FILES, "Sparse Files"},            // FILE_SUPPORTS_SPARSE_FILES
    {fs_flag::REPARSE_POINTS, "Reparse Points"},        // FILE_SUPPORTS_REPARSE_POINTS
    {fs_flag::VOLUME_COMPRESSED, "Volume Compressed"},  // FILE_VOLUME_IS_COMPRESSED
    {fs_flag::OBJECT_IDS, "Object IDs"},                // FILE_SUPPORTS_OBJECT_IDS
    {fs_flag::ENCRYPTION, "Encryption"},                // FILE_SUPPORTS_ENCRYPTION
    {fs_flag::NAMED_STREAMS, "Named Streams"},          // FILE_NAMED_STREAMS
    {fs_flag::READ_ONLY_VOLUME, "Read-Only Volume"},    // FILE_READ_ONLY_VOLUME
}};

// The names of the known flags set in the word, in table order.
std::vector<std::string_view> decode_fs_flags(std::uint32_t flags);

// The -v report: a block per drive, whose first lines are written before the
// volume query so that they stand on the screen while a slow drive answers.
class VerboseReport final : public DriveReport {
  public:
    explicit VerboseReport(OutputStream& out) : out_(out) {}

    void write_heading() override;
    void drive_typed(const DriveRecord& record) override;
    void drive_done(const DriveRecord& record) override;

  private:
    OutputStream& out_;
};

}  // namespace drivlet
