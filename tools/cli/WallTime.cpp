#include "WallTime.h"

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;

// Floor division, so that moments before 1970 fall on the day before, not the day after.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

void appendDigits(std::string& text, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    text += digits;
}

// "HH:MM:SS.mmm" of the milliseconds into a day.
void appendTimeOfDay(std::string& text, std::int64_t millisecondsOfDay) {
    appendDigits(text, millisecondsOfDay / 3600000, 2);
    text += ':';
    appendDigits(text, millisecondsOfDay / 60000 % 60, 2);
    text += ':';
    appendDigits(text, millisecondsOfDay / 1000 % 60, 2);
    text += '.';
    appendDigits(text, millisecondsOfDay % 1000, 3);
}

}  // namespace

namespace wallTime {

std::string utcText(const WallTime& time) {
    const std::int64_t days = floorDivide(time.utcMilliseconds, kMillisecondsPerDay);
    const std::int64_t ofDay = time.utcMilliseconds - days * kMillisecondsPerDay;
    // The proleptic Gregorian date of a day count (H. Hinnant's civil_from_days): eras of
    // 400 years of 146097 days, years counted from March so that the leap day comes last.
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = floorDivide(shifted, 146097);
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::string text;
    appendDigits(text, year, 4);
    text += '-';
    appendDigits(text, month, 2);
    text += '-';
    appendDigits(text, day, 2);
    text += 'T';
    appendTimeOfDay(text, ofDay);
    return text + "Z";
}

std::string localTimeOfDay(const WallTime& time) {
    const std::int64_t local = time.utcMilliseconds + std::int64_t(time.localOffsetMinutes) * 60000;
    std::string text;
    appendTimeOfDay(text, local - floorDivide(local, kMillisecondsPerDay) * kMillisecondsPerDay);
    return text;
}

}  // namespace wallTime
