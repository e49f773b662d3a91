-- Small requests of a user with a few knives: the classifications and the knife list, in turn.
local token = os.getenv("VORAK_TOKEN")
local user = os.getenv("VORAK_USER")
local headers = { ["Authorization"] = token }
local counter = 0

request = function()
    counter = counter + 1
    if counter % 2 == 0 then
        return wrk.format("GET", "/classifications", headers)
    end
    return wrk.format("GET", "/knifes/" .. user, headers)
end

function done(summary, latency, requests)
    io.write(string.format("non-2xx answers: %d, socket errors: %d/%d/%d/%d\n", summary.errors.status,
        summary.errors.connect, summary.errors.read, summary.errors.write, summary.errors.timeout))
end
