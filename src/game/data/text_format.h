// Number and template formatting for the game's texts, independent of the process locale.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vo::data {

// v with exactly `decimals` digits after a point, rounded as printf's "%.Nf" rounds.
std::string fixed(double v, int decimals);
// Whole number in decimal.
std::string whole(int64_t v);
// One decimal, the ",0" dropped, a comma as the decimal mark: 2.0 -> "2", 1.5 -> "1,5".
std::string short_decimal(double v);
// Fills a template: each "%d", "%s" or "%.1f" takes the next argument as it is given (already
// formatted), "%%" is a percent sign; missing arguments leave nothing.
std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> args);

// Cut toward zero / round with halves away from zero, to a whole number (0 for non-finite).
int64_t trunc_whole(double v);
int64_t round_whole(double v);

}  // namespace vo::data
