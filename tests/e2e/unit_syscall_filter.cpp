// Test helper: runs a command under the system call filters that a systemd service's sandbox
// settings ask for, where no service manager runs them. Used by sshd.sh for data/ssh's unit.
#include <errno.h>
#include <fcntl.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns unit settings given as options into seccomp filters on its own process, then replaces
// itself with the command, which inherits them across exec. The options are parsed into one
// Request before the first filter loads, so a bad option fails with nothing in force. Each load
// function then builds a Filter, adds its rules and loads it. Problems travel as exceptions to
// main, which prints them with the usage and returns 2.
constexpr char const* k_usage =
    "usage: unit_syscall_filter [--allow=CALL,...] [--address-families=AF_NAME,...]\n"
    "       [--memory-deny-write-execute] [--restrict-namespaces] [--lock-personality]\n"
    "       [--restrict-realtime] [--restrict-suid-sgid] -- COMMAND [ARGUMENT]...\n"
    "Each option is the unit setting of the same name; --allow takes the calls of\n"
    "SystemCallFilter= with its groups expanded (systemd-analyze syscall-filter).\n";

// The address families a unit may name; a socket of any other is refused as systemd does.
std::map<std::string, int> const k_families = {
    {"AF_UNIX", AF_UNIX},       {"AF_INET", AF_INET},     {"AF_INET6", AF_INET6},
    {"AF_NETLINK", AF_NETLINK}, {"AF_PACKET", AF_PACKET},
};

unsigned long long const k_namespace_flags[] = {CLONE_NEWNS,  CLONE_NEWCGROUP, CLONE_NEWUTS,
                                                CLONE_NEWIPC, CLONE_NEWUSER,   CLONE_NEWPID,
                                                CLONE_NEWNET, CLONE_NEWTIME};

// The defaults restrict nothing: a false switch adds no rules, and an empty list of calls or
// families loads no filter.
struct Request {
    std::vector<std::string> allowed_calls;
    std::vector<int> families;
    bool deny_write_execute = false;
    bool restrict_namespaces = false;
    bool lock_personality = false;
    bool restrict_realtime = false;
    bool restrict_suid_sgid = false;
    // Borrowed pointers to main's argv strings; parse ends them with a null for execvp.
    std::vector<char*> command;
};

// Empty names are dropped. For "a,,b" the ends found are 1, 2 and 4: "a" is kept, the empty name
// at 2 is skipped and "b" runs to the end of the list. The start is then 5, past the size of 4,
// and the loop stops.
std::vector<std::string> split_commas(std::string const& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t const end = std::min(list.find(',', start), list.size());
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

Request parse(int argc, char** argv) {
    Request request;
    // Points into the local request, so it may be used only while parse runs.
    std::map<std::string, bool*> const switches = {
        {"--memory-deny-write-execute", &request.deny_write_execute},
        {"--restrict-namespaces", &request.restrict_namespaces},
        {"--lock-personality", &request.lock_personality},
        {"--restrict-realtime", &request.restrict_realtime},
        {"--restrict-suid-sgid", &request.restrict_suid_sgid},
    };
    int index = 1;
    // Stops at the first "--", so that options after it belong to the command.
    for (; index < argc && std::strcmp(argv[index], "--") != 0; ++index) {
        std::string const option = argv[index];
        if (auto const found = switches.find(option); found != switches.end()) {
            *found->second = true;
        } else if (option.rfind("--allow=", 0) == 0) {
            for (auto const& name : split_commas(option.substr(8)))
                request.allowed_calls.push_back(name);
        } else if (option.rfind("--address-families=", 0) == 0) {
            // 19 is the length of "--address-families=". A repeated option adds to the list rather
            // than replacing it.
            for (auto const& name : split_commas(option.substr(19))) {
                auto const family = k_families.find(name);
                if (family == k_families.end())
                    throw std::runtime_error("unknown address family " + name);
                request.families.push_back(family->second);
            }
        } else {
            throw std::runtime_error("unknown option " + option);
        }
    }
    // Steps over the "--". Without one, index is already argc, nothing is copied and the check
    // below reports no command.
    for (++index; index < argc; ++index)
        request.command.push_back(argv[index]);
    if (request.command.empty()) throw std::runtime_error("no command");
    // Added only after the check for an empty command, which the null would otherwise satisfy.
    request.command.push_back(nullptr);
    return request;
}

// One filter of its own; the kernel applies every loaded filter and the strictest answer wins.
class Filter {
public:
    // The default action answers each call that no rule matches.
    explicit Filter(uint32_t default_action) : m_context(seccomp_init(default_action)) {
        if (m_context == nullptr) throw std::runtime_error("seccomp_init failed");
        // The unit's own NoNewPrivileges= decides that, not the filter; we load it as root.
        seccomp_attr_set(m_context, SCMP_FLTATR_CTL_NNP, 0);
    }
    // Frees only the library's copy; a filter already loaded stays in force in the kernel.
    ~Filter() { seccomp_release(m_context); }
    // A copy would release the same context twice.
    Filter(Filter const&) = delete;
    Filter& operator=(Filter const&) = delete;

    // Calls this architecture lacks (systemd's groups name every architecture's) are passed over.
    void add(uint32_t action, char const* call, std::vector<scmp_arg_cmp> const& conditions = {}) {
        int const number = seccomp_syscall_resolve_name(call);
        if (number == __NR_SCMP_ERROR) return;
        // Conditions within one rule must all hold, while separate rules for the same call are
        // alternatives. The library returns a negated errno on failure.
        int const status = seccomp_rule_add_array(m_context, action, number,
                                                  static_cast<unsigned>(conditions.size()),
                                                  conditions.empty() ? nullptr : conditions.data());
        if (status != 0)
            throw std::runtime_error(std::string("cannot add a rule for ") + call + ": " +
                                     std::strerror(-status));
    }
    void load() {
        int const status = seccomp_load(m_context);
        if (status != 0)
            throw std::runtime_error(std::string("seccomp_load: ") + std::strerror(-status));
    }

private:
    scmp_filter_ctx m_context;
};

void load_allow_list(std::vector<std::string> const& calls) {
    // Without this, an empty list would load a filter that kills the process at its next call.
    if (calls.empty()) return;
    Filter filter(SCMP_ACT_KILL_PROCESS);
    for (auto const& call : calls)
        filter.add(SCMP_ACT_ALLOW, call.c_str());
    filter.load();
}

void load_families(std::vector<int> const& allowed) {
    if (allowed.empty()) return;
    Filter filter(SCMP_ACT_ALLOW);
    // One rule for each refused family, because "not equal" rules for two allowed ones would be
    // alternatives and together refuse both. With AF_UNIX (1) and AF_INET (2) allowed, rules are
    // added for 0, 3, 4 and so on.
    for (int family = 0; family < AF_MAX; ++family) {
        if (std::find(allowed.begin(), allowed.end(), family) != allowed.end()) continue;
        filter.add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket",
                   {SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(family))});
    }
    // Covers the numbers beyond the loop's last, AF_MAX - 1.
    filter.add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", {SCMP_A0(SCMP_CMP_GE, AF_MAX)});
    filter.load();
}

// Each restriction as systemd words it: the call, the argument and the bits that it refuses.
struct MaskedRule {
    char const* call;
    // Counted from 0, so 2 is the call's third argument.
    unsigned argument;
    // The rule matches when the argument's bits under mask equal value; with the two the same,
    // every bit in mask must be set.
    scmp_datum_t mask;
    scmp_datum_t value;
};

void add_masked(Filter& filter, uint32_t action, MaskedRule const& rule) {
    filter.add(action, rule.call, {{rule.argument, SCMP_CMP_MASKED_EQ, rule.mask, rule.value}});
}

void load_restrictions(Request const& request) {
    Filter filter(SCMP_ACT_ALLOW);
    uint32_t const refuse = SCMP_ACT_ERRNO(EPERM);
    if (request.deny_write_execute) {
        scmp_datum_t const write_execute = PROT_WRITE | PROT_EXEC;
        // Both bits together make 6: read and execute is 5, and 5 & 6 is 4, so it passes; read,
        // write and execute is 7, and 7 & 6 is 6, so it is refused.
        add_masked(filter, refuse, {"mmap", 2, write_execute, write_execute});
        // Execute alone is refused here, since the filter sees only the new protection and not
        // whether the pages were writable before.
        add_masked(filter, refuse, {"mprotect", 2, PROT_EXEC, PROT_EXEC});
        add_masked(filter, refuse, {"pkey_mprotect", 2, PROT_EXEC, PROT_EXEC});
        add_masked(filter, refuse, {"shmat", 2, SHM_EXEC, SHM_EXEC});
    }
    if (request.restrict_namespaces) {
        // A rule for each flag, so that asking for any one is refused; a single mask of them all
        // would match only a call that sets every flag.
        for (auto const flag : k_namespace_flags) {
            add_masked(filter, refuse, {"unshare", 0, flag, flag});
            add_masked(filter, refuse, {"clone", 0, flag, flag});
        }
        filter.add(refuse, "setns");
        // Its flags are behind a pointer that a filter cannot read; the C library falls back.
        filter.add(SCMP_ACT_ERRNO(ENOSYS), "clone3");
    }
    // Locked to the default execution domain: any other value, even a query, is refused.
    if (request.lock_personality) filter.add(refuse, "personality", {SCMP_A0(SCMP_CMP_NE, 0)});
    // Policies are numbers, not bits, so they are compared whole: a masked test for SCHED_FIFO (1)
    // would also match SCHED_BATCH (3).
    if (request.restrict_realtime)
        for (scmp_datum_t const policy : {SCHED_FIFO, SCHED_RR, SCHED_DEADLINE})
            filter.add(refuse, "sched_setscheduler", {SCMP_A1(SCMP_CMP_EQ, policy)});
    if (request.restrict_suid_sgid) {
        // One bit at a time, so mode 04755 is refused by the first pass's rules and 02755 by the
        // second's.
        for (scmp_datum_t const bit : {S_ISUID, S_ISGID}) {
            add_masked(filter, refuse, {"chmod", 1, bit, bit});
            add_masked(filter, refuse, {"fchmod", 1, bit, bit});
            add_masked(filter, refuse, {"fchmodat", 2, bit, bit});
            add_masked(filter, refuse, {"creat", 1, bit, bit});
            // Both conditions are needed: without O_CREAT a caller may leave the mode out, and
            // that argument then holds whatever was there.
            filter.add(refuse, "open",
                       {SCMP_A1(SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
                        SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit)});
            // The directory descriptor comes first, so flags and mode each sit one place later
            // than in open.
            filter.add(refuse, "openat",
                       {SCMP_A2(SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
                        SCMP_A3(SCMP_CMP_MASKED_EQ, bit, bit)});
        }
    }
    filter.load();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(k_usage, stdout);
        return 0;
    }
    try {
        Request const request = parse(argc, argv);
        // The allow list goes last: the calls that load the other filters stay allowed.
        load_families(request.families);
        load_restrictions(request);
        load_allow_list(request.allowed_calls);
        // Returns only on failure, so the throw needs no test. The allow list is already in force
        // here and must itself include execve.
        execvp(request.command.front(), request.command.data());
        throw std::runtime_error(std::string("cannot run ") + request.command.front() + ": " +
                                 std::strerror(errno));
    } catch (std::exception const& error) {
        std::fprintf(stderr, "unit_syscall_filter: %s\n%s", error.what(), k_usage);
        return 2;
    }
}
