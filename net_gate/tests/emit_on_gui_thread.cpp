// Emits a pool result on the GUI thread, which a debug build must refuse:
// tst_request_pool expects this program to stop with the assertion's message.
#include "thread/thread_manage_obj.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    CThreadManageObj::GetInstance()->EmitGetSigSucc("sig");
    return 0;
}
