/*
 * Starts from the affinity mask's CPU count, or the hardware count when the mask can't be read,
 * and lowers it when a cgroup quota is smaller. The v2 quota comes from walking the cgroup path
 * upwards; the v1 files are read only if that walk finds no limit. The helpers return 0 for "no
 * known limit", so a missing file leaves the count as it was.
 */
#include "server/core/CoreBudget.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <sched.h>
#endif

namespace propwash::server {
namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The unified (v2) cgroup of this process, "/..." below /sys/fs/cgroup; empty when there is none.
std::string UnifiedCgroup() {
    std::ifstream file("/proc/self/cgroup");
    std::string line;
    while (std::getline(file, line)) {
        // The v2 entry has hierarchy 0 and no controller list: "0::/a/b" yields "/a/b".
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    }
    return "";
}

// The tightest cpu.max from this process's cgroup up to the root: a parent's quota bounds its children.
unsigned CgroupQuotaCores() {
    std::string group = UnifiedCgroup();
    unsigned tightest = 0;
    while (!group.empty()) {
        const unsigned cores = CoreBudget::CpuMaxCores(FirstLine("/sys/fs/cgroup" + group + "/cpu.max"));
        // 0 must stay out of the minimum, or an unlimited level would hide a real quota.
        if (cores > 0) tightest = tightest == 0 ? cores : std::min(tightest, cores);
        if (group == "/") break;
        const std::size_t slash = group.rfind('/');
        // "/a/b" becomes "/a", then "/"; without the slash == 0 case the root would be skipped.
        group = slash == 0 ? "/" : group.substr(0, slash);
    }
    if (tightest > 0) return tightest;
    // cgroup v1, as mounted in most containers: the process's own group is the mount's root.
    const std::string quota = FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    const std::string period = FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    if (quota.empty() || period.empty()) return 0;
    try {
        return CoreBudget::QuotaCores(std::stoll(quota), std::stoll(period));
    } catch (...) {
        return 0;
    }
}

unsigned AffinityCores() {
#ifndef __EMSCRIPTEN__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return 0;
}

}  // namespace

unsigned CoreBudget::QuotaCores(long long quotaMicros, long long periodMicros) {
    if (quotaMicros <= 0 || periodMicros <= 0) return 0;
    // Rounds up: 150000 per 100000 gives 249999 / 100000 = 2. A quota below one period gives 1,
    // since 0 would mean unlimited.
    return static_cast<unsigned>((quotaMicros + periodMicros - 1) / periodMicros);
}

unsigned CoreBudget::CpuMaxCores(const std::string& cpuMax) {
    std::istringstream fields(cpuMax);
    std::string quota;
    long long period = 0;
    if (!(fields >> quota >> period) || quota == "max") return 0;
    try {
        return QuotaCores(std::stoll(quota), period);
    } catch (...) {
        return 0;
    }
}

CoreBudget::Reading CoreBudget::Read() {
    Reading reading;
    const unsigned affinity = AffinityCores();
    if (affinity > 0) {
        reading = {affinity, "affinity"};
    } else {
        // hardware_concurrency may return 0 when the count is unknown.
        reading = {std::max(1u, std::thread::hardware_concurrency()), "hardware"};
    }
    const unsigned quota = CgroupQuotaCores();
    if (quota > 0 && quota < reading.cores) reading = {quota, "cgroup quota"};
    return reading;
}

}  // namespace propwash::server
