// Text mark-up interpreter of ps_text: control-sequence and umlaut tables, one pass over a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvplot::detail {

// Names of the 101 control sequences in lookup order (an abbreviation selects the first row
// that continues it), and the 14 letters that may follow a double quote (umlauts, guillemets).
const std::vector<std::string>& cs_names();
const std::vector<std::string>& umlaut_letters();

// Interprets one pass of a text and writes its PostScript; op is the show operator
// ("S", "OS", "OC", "<i> OF", "P" or "TA"). True when something was shown with op.
bool parse_text(std::string_view text, const std::string& op);

// The read status of the last numeric argument (0 success, > 0 malformed, < 0 none).
int read_status();

}  // namespace qvplot::detail
