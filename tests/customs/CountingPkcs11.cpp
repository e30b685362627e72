// A PKCS#11 module for the signing tests that passes every call on to SoftHSM2 and
//  - appends one line to the file named by COUNTING_PKCS11_LOG for every C_Login, so a test can
//    count the login attempts a signing made (each one may use up a try of a real card's PIN);
//  - adds the token flags given in COUNTING_PKCS11_FLAGS (a number) to what C_GetTokenInfo
//    reports, so a test can show a card with its PIN locked or on its final try.

#include <p11-kit/pkcs11.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

CK_FUNCTION_LIST_PTR real = nullptr;
CK_FUNCTION_LIST counting;

CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG length)
{
    if (const char* log = std::getenv("COUNTING_PKCS11_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fputs("login\n", file);
            std::fclose(file);
        }
    }
    return real->C_Login(session, user, pin, length);
}

CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info)
{
    const CK_RV rv = real->C_GetTokenInfo(slot, info);
    if (rv == CKR_OK) {
        if (const char* flags = std::getenv("COUNTING_PKCS11_FLAGS"))
            info->flags |= std::strtoul(flags, nullptr, 0);
    }
    return rv;
}

} // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list)
{
    if (real == nullptr) {
        void* handle = dlopen(SOFTHSM2_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return CKR_GENERAL_ERROR;
        auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
        if (getList == nullptr || getList(&real) != CKR_OK)
            return CKR_GENERAL_ERROR;
        counting = *real;
        counting.C_Login = Login;
        counting.C_GetTokenInfo = GetTokenInfo;
    }
    *list = &counting;
    return CKR_OK;
}
