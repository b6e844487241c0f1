// Handlers of the sign-in requests: a sign-in call that returns a token, then
// the own profile read with it, which the success signal carries.

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

using NetGateHelper::User_Base_Data;

// Signs in with account and password digest, then reads the profile with the token just received.
// Three kinds of answer are told apart: 0 goes on to the profile, 1010 hands over a list of users,
// and the rest is a failure. The sign-in succeeds for the receiver only once the profile has been
// read too.
void CFunctionThread::RequestAccountLoginVerify()
{
    const std::string digest = passwordDigest(m_password);
    User_Base_Data signIn;
    api()->loginStandard(m_account, digest, signIn);
    // The check runs once per answer: here for the sign-in and again inside finishRequest for the
    // profile, as either call may find the account disabled.
    if (!CheckAccountDisabled(signIn.code, signIn.msg))
        return;

    if (signIn.code == 0) {
        handlerDebug(HANDLER_SITE, "CFunctionThread:: RequestAccountLoginVerify succeed ");
        User_Base_Data profile;
        // Uses the token of the answer, not m_token, which belongs to the request and is not set
        // by this sign-in.
        api()->GetPersonalInfo(signIn.token, profile);
        finishRequest(
            HANDLER_SITE, profile,
            {"CFunctionThread:: RequestAccountLoginVerify get personal info succeed",
             "CFunctionThread::RequestAccountLoginVerifyget personal info failed, errcode:{},errmsg:{},msgid:{}"},
            [&] {
                profile.password = m_password;
                profile.isPhoneLogin = false;
                pool()->EmitCheckLoginSucc(profile);
            },
            [&] { pool()->EmitCheckLoginFailed(0, profile.code, profile.msg, profile.messageId); });
    } else if (signIn.code == 1010) {
        // Not a failure: several users match, so the list goes out for a choice and no profile is
        // read, and no login signal follows from this request.
        handlerDebug(HANDLER_SITE, "CFunctionThread:: RequestAccountLoginVerify succeed  Bind MultipleAccount ");
        pool()->EmitAccountLoginMultipleAccount(1010, signIn.users);
    } else {
        handlerError(
            HANDLER_SITE,
            fmt::format("UserCenterInterface:: Request LoginInfo response failed err_code:{},err_msg:{},msgid:{} ",
                        signIn.code, signIn.msg, signIn.messageId));
        // The leading 0 marks the account sign-in; the phone handler sends 1 in the same signal,
        // so a receiver can tell which one failed.
        pool()->EmitCheckLoginFailed(0, signIn.code, signIn.msg, signIn.messageId);
    }
}

// Same two steps as the account sign-in, with phone and code in place of account and password. No
// password is involved, so none is put into the profile.
void CFunctionThread::RequestPhoneLoginVerify()
{
    User_Base_Data signIn;
    api()->loginPhone(m_phone, m_code, signIn);
    if (!CheckAccountDisabled(signIn.code, signIn.msg))
        return;

    // The profile is read into a record of its own, so that its code and message cannot be
    // confused with those of the sign-in answer.
    if (signIn.code == 0) {
        User_Base_Data profile;
        api()->GetPersonalInfo(signIn.token, profile);
        // The profile answer is checked like every other answer, so a disabled
        // account is reported as such here too.
        finishRequest(
            HANDLER_SITE, profile,
            {"CFunctionThread:: RequestPhoneLoginVerify response succeed",
             "CFunctionThread:: RequestPhoneLoginVerify GetPersonalInfo response failed "
             "err_code:{},err_msg:{},msgid:{} "},
            [&] {
                // The lambda runs inside finishRequest, before the local profile goes out of
                // scope, and changes it just before it is passed on.
                profile.isPhoneLogin = true;
                pool()->EmitCheckLoginSucc(profile);
            },
            [&] { pool()->EmitCheckLoginFailed(1, profile.code, profile.msg, profile.messageId); });
    } else if (signIn.code == 1010) {
        handlerDebug(HANDLER_SITE, "CFunctionThread:: RequestPhoneLoginVerify response succeed Bind Multiple Account ");
        // This signal takes the code twice ahead of the users, whereas the account variant takes
        // it once.
        pool()->EmitPhoneLoginMultipleAccount(1010, 1010, signIn.users);
    } else {
        handlerError(
            HANDLER_SITE,
            fmt::format("CFunctionThread:: RequestPhoneLoginVerify response failed err_code:{},err_msg:{},msgid:{} ",
                        signIn.code, signIn.msg, signIn.messageId));
        pool()->EmitCheckLoginFailed(1, signIn.code, signIn.msg, signIn.messageId);
    }
}

// Completes a phone sign-in with one chosen account. Success uses the same EmitCheckLoginSucc as
// the direct sign-ins, but a failure of either step goes to EmitSelectAccountFailed, so the
// receiver can stay with the choice.
void CFunctionThread::RequestSelectAccountLogin()
{
    // The password is optional here. An empty one is sent as an empty string and not as the digest
    // of an empty text, which would look like a real password to the endpoint.
    const std::string digest = m_password.empty() ? std::string() : passwordDigest(m_password);
    User_Base_Data signIn;
    api()->loginPhoneAccount(m_phone, m_code, m_platformType, m_account, m_nickname, digest, signIn);
    if (!CheckAccountDisabled(signIn.code, signIn.msg))
        return;

    // Code 1010 has no branch of its own here: the account has been chosen already, so each code
    // other than 0 is a failure.
    if (signIn.code != 0) {
        handlerError(HANDLER_SITE, fmt::format("CFunctionThread:: RequestSelectPhoneAccountLogin..Func Failed... "
                                               "errcode={} errmsg={} msgid = {}",
                                               signIn.code, signIn.msg, signIn.messageId));
        pool()->EmitSelectAccountFailed(1, signIn.code, signIn.msg, signIn.messageId);
        return;
    }
    handlerDebug(HANDLER_SITE, "CFunctionThread:: RequestSelectPhoneAccountLogin..Func succeed");
    User_Base_Data profile;
    api()->GetPersonalInfo(signIn.token, profile);
    finishRequest(
        HANDLER_SITE, profile,
        {"CFunctionThread:: RequestSelectPhoneAccountLogin GetPersonalInfo..Func succeed",
         "CFunctionThread:: RequestSelectPhoneAccountLogin GetPersonalInfo..Func Failed... errcode={} errmsg={} "
         "msgid = {}"},
        [&] {
            profile.password = digest;
            profile.isPhoneLogin = true;
            pool()->EmitCheckLoginSucc(profile);
        },
        [&] { pool()->EmitSelectAccountFailed(1, profile.code, profile.msg, profile.messageId); });
}

// Makes no sign-in call: the token is already in m_token, so reading the profile is the only step.
// It ends in the common login success signal, but has a failure signal of its own.
void CFunctionThread::RequestThirdFirstLogin()
{
    User_Base_Data profile;
    api()->GetPersonalInfo(m_token, profile);
    finishRequest(
        HANDLER_SITE, profile,
        {"CFunctionThread:: RequestThirdFirstLogin..Func Success...",
         "CFunctionThread:: RequestThirdFirstLogin..Func Failed... errcode={} errmsg={} msgid+ {}"},
        [&] {
            // A social sign-in has no password of its own: the record carries
            // none rather than one left over from an earlier request.
            profile.password.clear();
            // The flag is set as for a phone sign-in; in this file only the account handler sets
            // it to false.
            profile.isPhoneLogin = true;
            pool()->EmitCheckLoginSucc(profile);
        },
        [&] { pool()->EmitThirdFirstLoginFailed(1, profile.code, profile.msg, profile.messageId); });
}

// Reads the profile for an existing token and signs nobody in. It therefore uses the user-info
// signals and leaves the password and isPhoneLogin of the record as they came.
void CFunctionThread::RequestPersonalInfo()
{
    handlerDebug(HANDLER_SITE, "CFunctionThread:: RequestPersonalInfo succeed ");
    User_Base_Data profile;
    api()->GetPersonalInfo(m_token, profile);
    finishRequest(
        HANDLER_SITE, profile,
        {"CFunctionThread:: RequestPersonalInfo get personal info succeed",
         "CFunctionThread::RequestPersonalInfo personal info failed, errcode:{},errmsg:{},msgid:{}"},
        [&] { pool()->EmitGetUserInfoSucc(profile); },
        [&] { pool()->EmitGetUserInfoFailed(profile.code, profile.msg, profile.messageId); });
}
