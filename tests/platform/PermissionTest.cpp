/*
 * Sends transactions to a compositor under different caller identities and checks which are let
 * through. The caller is faked by packing a uid and pid into the identity token of the current
 * thread's IPCThreadState, and permissions are granted per uid through hostbinder. Both outlast a
 * single call, so the tests put back the identity they found and revoke the grants when done.
 */
#include <SurfaceFlinger.h>

#include <binder/IPCThreadState.h>
#include <gui/ISurfaceComposer.h>
#include <hostbinder/Permissions.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace android;

namespace {

// The base's checks of who may send which code: the graphics user or the
// access permission for the privileged codes, the hardware-test permission
// for any code the interface does not know (the debugging codes), and root
// and the compositor's own process always.
TEST(PermissionTest, PrivilegedAndUnknownCodesAreCheckedPerCaller)
{
    const uid_t kApp = 10077, kAppWithAccess = 10078, kAppWithTest = 10079, kGraphics = 1003;
    hostbinder::revokeAllPermissions();
    hostbinder::grantPermission("android.permission.ACCESS_SURFACE_FLINGER", kAppWithAccess);
    hostbinder::grantPermission("android.permission.HARDWARE_TEST", kAppWithTest);
    // Negative because 0 is a real uid, root, which has its own row in the table.
    const int32_t kSelf = -1;
    // For code 4321, UNKNOWN_TRANSACTION means the caller passed the check and no handler took the
    // code; PERMISSION_DENIED means the call was stopped earlier. Without the token even this
    // process is denied.
    const struct {
        const char* name;
        int32_t uid; // kSelf: this process
        uint32_t code;
        bool token;
        status_t expected;
    } cases[] = {
            {"boot finished, this process", kSelf, ISurfaceComposer::BOOT_FINISHED, true, NO_ERROR},
            {"boot finished, an application", int32_t(kApp), ISurfaceComposer::BOOT_FINISHED, true,
             PERMISSION_DENIED},
            {"boot finished, with access", int32_t(kAppWithAccess), ISurfaceComposer::BOOT_FINISHED,
             true, NO_ERROR},
            {"boot finished, the graphics user", int32_t(kGraphics),
             ISurfaceComposer::BOOT_FINISHED, true, NO_ERROR},
            {"boot finished, root", 0, ISurfaceComposer::BOOT_FINISHED, true, NO_ERROR},
            {"screen capture, an application", int32_t(kApp), ISurfaceComposer::CAPTURE_SCREEN,
             true, PERMISSION_DENIED},
            {"unknown code, an application", int32_t(kApp), 4321, true, PERMISSION_DENIED},
            {"unknown code, hardware test", int32_t(kAppWithTest), 4321, true, UNKNOWN_TRANSACTION},
            {"unknown code, this process", kSelf, 4321, true, UNKNOWN_TRANSACTION},
            {"unknown code without the token", kSelf, 4321, false, PERMISSION_DENIED},
            {"repaint, hardware test", int32_t(kAppWithTest), 1004, true, NO_ERROR},
            {"repaint, an application", int32_t(kApp), 1004, true, PERMISSION_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compositor for each row, so that a boot-finished state set by one row cannot
        // satisfy the next.
        sp<SurfaceFlinger> flinger = new SurfaceFlinger;
        Parcel data;
        if (c.token)
            data.writeInterfaceToken(ISurfaceComposer::descriptor);
        // Saves the identity to put back and leaves the thread calling as this process, which is
        // what the kSelf rows need.
        const int64_t own = IPCThreadState::self()->clearCallingIdentity();
        // The uid goes in the upper 32 bits and the pid in the lower: the application rows become
        // 10077 << 32 | 777.
        if (c.uid != kSelf)
            IPCThreadState::self()->restoreCallingIdentity((int64_t(c.uid) << 32) | 777);
        const status_t status = sp<IBinder>(flinger)->transact(c.code, data, nullptr);
        // Restored straight after the call, so the checks below and the next row run as this
        // process again.
        IPCThreadState::self()->restoreCallingIdentity(own);
        EXPECT_EQ(c.expected, status);
        if (c.code == ISurfaceComposer::BOOT_FINISHED) {
            // A refused call must also have had no effect: the flag is set exactly when the status
            // was NO_ERROR.
            EXPECT_EQ(c.expected == NO_ERROR, flinger->isBootFinished());
        }
    }
    hostbinder::revokeAllPermissions();
}

TEST(PermissionTest, CallingIdentityTokenCarriesUidAndPid)
{
    IPCThreadState* ipc = IPCThreadState::self();
    EXPECT_EQ(int(getpid()), ipc->getCallingPid());
    EXPECT_EQ(int(getuid()), ipc->getCallingUid());
    const int64_t own = ipc->clearCallingIdentity();
    // Unpacks to uid 10001 from the upper half and pid 4321 from the lower, as the next two checks
    // show.
    ipc->restoreCallingIdentity((int64_t(10001) << 32) | 4321);
    EXPECT_EQ(10001, ipc->getCallingUid());
    EXPECT_EQ(4321, ipc->getCallingPid());
    ipc->restoreCallingIdentity(own);
    EXPECT_EQ(int(getpid()), ipc->getCallingPid());
}

} // namespace
