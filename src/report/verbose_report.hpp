#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/drive_walk.hpp"
#include "style/output_stream.hpp"

namespace drivlet {

inline constexpr std::array<std::pair<std::uint32_t, std::string_view>, 13> FS_FLAG_NAMES = {{
    {fs_flag::CASE_SENSITIVE, "Case Sensitive"},
    {fs_flag::CASE_PRESERVED, "Case Preserved"},
    {fs_flag::UNICODE_NAMES, "Unicode Names"},
    {fs_flag::PERSISTENT_ACLS, "Persistent ACLs"},
    {fs_flag::FILE_COMPRESSION, "File Compression"},
    {fs_flag::VOLUME_QUOTAS, "Volume Quotas"},
    {fs_flag::SPARSE_FILES, "Sparse Files"},
    {fs_flag::REPARSE_POINTS, "Reparse Points"},
    {fs_flag::VOLUME_COMPRESSED, "Volume Compressed"},
    {fs_flag::OBJECT_IDS, "Object IDs"},
    {fs_flag::ENCRYPTION, "Encryption"},
    {fs_flag::NAMED_STREAMS, "Named Streams"},
    {fs_flag::READ_ONLY_VOLUME, "Read-Only Volume"},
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
