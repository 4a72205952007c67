/*
 * Converts between a day count (0 on 1.1.1970, negative before) and a proleptic Gregorian year,
 * month and day, with no tables and no library calls.
 */
#pragma once
// Days since 1.1.1970 and dates of the proleptic Gregorian calendar, both ways; any year,
// negative days before 1970.
#include <cstdint>

constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, so the leap day falls last in its year; 400-year eras of
    // 146097 days absorb negative years by floor division.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    // This inverts DaysFromCivil: z = 0 becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp
    // 10, which gives 1.1.1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}
