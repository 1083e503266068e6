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
    {0x00000001, "Case Sensitive"},
    {0x00000002, "Case Preserved"},
    {0x00000004, "Unicode Names"},
    {0x00000008, "Persistent ACLs"},
    {0x00000010, "File Compression"},
    {0x00000020, "Volume Quotas"},
    {0x00000040, "Sparse Files"},
    {0x00000080, "Reparse Points"},
    {0x00008000, "Volume Compressed"},
    {0x00010000, "Object IDs"},
    {0x00020000, "Encryption"},
    {0x00040000, "Named Streams"},
    {0x00080000, "Read-Only Volume"},
}};

// The names of the known flags set in the word, in table order.
std::vector<std::string_view> decode_fs_flags(std::uint32_t flags);

// The -v report: a block per drive, whose first lines are written before the
// volume query so that they stand on the screen while a slow drive answers.
class VerboseReport final : public DriveReport {
  public:
    explicit VerboseReport(OutputStream& out) : out_(out) {}

    bool write_heading() override;
    bool drive_typed(const DriveRecord& record) override;
    bool drive_done(const DriveRecord& record) override;

  private:
    OutputStream& out_;
};

}  // namespace drivlet
