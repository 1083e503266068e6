// Text widened to a column width, in terminal columns.
#include "style/text/text_width.hpp"

#include "style/text/unicode.hpp"

namespace drivlet {

std::string widened(std::string_view text, std::optional<std::size_t> width) {
    std::string cell(text);
    const std::size_t count = width ? count_columns(text) : 0;
    if (width && count < *width) {
        cell.append(*width - count, ' ');
    }
    return cell;
}

}  // namespace drivlet
