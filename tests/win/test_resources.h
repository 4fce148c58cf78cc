// Resource ids of the test program's own templates.
#pragma once

#define IDD_TEST_DIALOG   9001
#define IDD_TEST_CHILD    9002
#define IDC_TEST_EDIT     9101
#define IDC_TEST_BUTTON   9102
