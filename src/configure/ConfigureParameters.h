#pragma once

#include <cstdint>
#include <string>

// The device record with every element of the parameters written over it: a parameter element
// replaces the device's element of that name (and moves to the end); others are appended.
std::string mergeParameters(const std::string& device, const std::string& parameters);

// IPADDRSOURCE is exactly "1".
bool isDhcpRequested(const std::string& merged);

// IPADDRESS, IPGATEWAY and IPNETMASK, each where present, are valid addresses; a present but
// empty value is not.
bool validateAddresses(const std::string& merged);

// Up to four decimal numbers separated by dots, read as "%d.%d.%d.%d" reads them (numbers not
// read are 0, anything after the fourth is ignored), each 0 to 255, and neither 0.0.0.0 nor
// 255.255.255.255.
bool isValidAddress(const std::string& text);

// Whether the host-order address is the network address (every host bit 0) or the broadcast
// address (every host bit 1) of its subnet under the mask, which no host may take. A mask that
// leaves fewer than two host bits (/31, /32) is exempt: both addresses of a /31 belong to hosts
// (RFC 3021).
bool isNetworkOrBroadcast(std::uint32_t address, std::uint32_t mask);

// Whether the merged record's IPADDRESS is the network or broadcast address of its subnet under
// the record's IPNETMASK (both read as isValidAddress reads them). False when either is absent:
// without a known mask there is no subnet to check against.
bool namesItsSubnet(const std::string& merged);

// Rewrites the text as the dotted address that isValidAddress read from it, without leading
// zeros (010.001.000.020 gives 10.1.0.20), so that the socket library's reading, which takes a
// leading 0 as octal, names the same address. Missing parts are 0: 10.1 gives 10.1.0.0.
void normalizeAddress(std::string& text);

// Drops leading "0" characters while at least two characters remain: 007 gives 7, 000 gives 0.
std::string stripLeadingZeros(const std::string& text);

// The four numbers that "%d.%d.%d.%d" reads from the text; `count` says how many were read.
struct DottedNumbers {
    std::int64_t parts[4] = {0, 0, 0, 0};
    int count = 0;
};
DottedNumbers readDottedNumbers(const std::string& text);
