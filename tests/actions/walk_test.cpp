// The road of a declaration end to end through the windows, on both ways of
// reaching ANAF: the bearer token and the client certificate.
#include "walk.h"

#include "actions_fixture.h"

namespace vx::actions::test {
namespace {

class WalkTest : public ActionsTest, public testing::WithParamInterface<bool> {};

TEST_P(WalkTest, DeclaresCorrectsChangesConfirmsAndDeletes)
{
    vx::walk::WalkOptions o;
    o.useAnafApi = GetParam();
    o.shotDir = VX_SHOT_DIR;
    o.shotPrefix = o.useAnafApi ? "bearer-" : "certificate-";
    vx::walk::Report report;
    report.fail = [](const QString& f) { ADD_FAILURE() << f.toStdString(); };
    const int failures = vx::walk::runWalk(o, *boxes, report);
    EXPECT_EQ(failures, 0);

    // Every upload went the chosen way, with the token or the certificate.
    int uploads = 0;
    for (const vx::sandbox::RecordedRequest& r : received()) {
        if (r.listener == "public") continue;
        EXPECT_EQ(r.listener, o.useAnafApi ? "api" : "cert") << r.path;
        EXPECT_EQ(r.hasHeader("Authorization"), o.useAnafApi) << r.path;
        if (!o.useAnafApi) EXPECT_EQ(r.clientCertSerial, kSerial) << r.path;
        if (r.method == "POST") ++uploads;
    }
    // notification, correction, vehicle change, confirmation; notification and deletion of the second
    EXPECT_EQ(uploads, 6);
    // The log holds exactly the accepted actions, in order.
    EXPECT_EQ(vx::test::sql(db(),
                            "select scv, actiune from anaf_e_transp_actiuni where nr_doc = 'AVC-1001' "
                            "order by cand"),
              (vx::test::Rows{{"1", "notificare"},
                              {"1", "corectie"},
                              {"1", "modifVehicul"},
                              {"1", "confirmare"},
                              {"2", "notificare"},
                              {"2", "stergere"}}));
}

INSTANTIATE_TEST_SUITE_P(Routes, WalkTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Bearer" : "Certificate"; });

}  // namespace
}  // namespace vx::actions::test
