#pragma once

#include <string>

namespace propwash::server {

// The cores this process may actually use: the CPUs of its affinity mask (taskset, a cpuset), and
// fewer when its cgroup's CPU quota allows less time than that (a container's --cpus).
// std::thread::hardware_concurrency counts every core of the machine instead.
class CoreBudget {
public:
    struct Reading {
        unsigned cores = 1;
        std::string source;  // what bounded it, for the start-up log: "affinity", "cgroup quota", ...
    };

    static Reading Read();

    // The cores a quota of `quotaMicros` per `periodMicros` grants, rounded up; 0 when unlimited.
    static unsigned QuotaCores(long long quotaMicros, long long periodMicros);
    // The quota a cgroup v2 cpu.max line sets ("max 100000" or "200000 100000"), in cores; 0: none.
    static unsigned CpuMaxCores(const std::string& cpuMax);
};

}  // namespace propwash::server
