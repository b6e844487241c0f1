#pragma once

// Root writes read-only files and folders all the same. While one of these
// lives, the calling thread, and the threads it starts (a backend's among
// them), are held to the files' modes as any user is.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lumo_test {

class FileModesHold
{
public:
    FileModesHold()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_lowered = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~FileModesHold()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (m_lowered)
            syscall(SYS_capset, &header, m_saved);
    }
    FileModesHold(const FileModesHold &) = delete;
    FileModesHold &operator=(const FileModesHold &) = delete;

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

} // namespace lumo_test
