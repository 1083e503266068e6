// Names from the platform, UTF-16 to cleaned UTF-8.
#include "drives/wide_text.hpp"

#include "style/text/safe_text.hpp"

namespace drivlet {

std::string wide_to_text(std::u16string_view buffer) {
    return safe_text(buffer.substr(0, buffer.find(u'\0')));
}

}  // namespace drivlet
